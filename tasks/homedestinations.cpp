#include "tasks/homedestinations.h"

#include "app/account/titledplaceholderviewcontroller.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

ViewController *makeTaobaoBindingScreen()
{
    return new TWKBindTaoViewControllerViewController;
}

ViewController *makeTaobaoAccountListScreen()
{
    // The plain constructor gives the full list.
    return new TWKTaobaoAccountListViewController;
}

ViewController *makeApprenticeDetailsScreen()
{
    return new TitledPlaceholderViewController(QStringLiteral("收徒明细"));
}
