#pragma once

#include <QString>

// Texts that many screens show when a request fails or finds no network, written once here.
namespace FailureTexts {

// The usual text for a request that failed or whose answer cannot be used.
inline const QString PoorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");
// The member state's loaders, when the network probe finds no network.
inline const QString NoNetwork = QStringLiteral("网络不佳");
// A load or an action whose request failed on its way, where the screen names the network's
// instability rather than its quality.
inline const QString UnstableNetwork = QStringLiteral("网络不稳定呀～！");
// A write that the service refused without saying why.
inline const QString ServiceFailed = QStringLiteral("服务出现错误，请稍候再来提交！");

} // namespace FailureTexts
