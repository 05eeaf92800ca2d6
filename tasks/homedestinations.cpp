#include "tasks/homedestinations.h"

#include "app/account/titledplaceholderviewcontroller.h"

ViewController *makeTaobaoBindingScreen()
{
    return new TitledPlaceholderViewController(QStringLiteral("绑定淘宝账号"));
}

ViewController *makeTaobaoAccountListScreen()
{
    return new TitledPlaceholderViewController(QStringLiteral("淘宝账号"));
}

ViewController *makeApprenticeDetailsScreen()
{
    return new TitledPlaceholderViewController(QStringLiteral("收徒明细"));
}
