/*
 * Each factory allocates a new screen for the caller to push or delete. The apprentice details
 * come from MyDetailsViewController's own factory rather than a plain constructor.
 */
#include "tasks/homedestinations.h"

#include "earnings/mydetailsviewcontroller.h"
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
    return MyDetailsViewController::createApprenticeDetails();
}
