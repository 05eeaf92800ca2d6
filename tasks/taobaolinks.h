#pragma once

#include <QString>

// The addresses with which the task page opens the Taobao application, and the opening itself
// (through the Launcher, after asking whether "taobao://" has a handler).

// Escapes what an address may not hold (blanks, non-ASCII characters, quotes, brackets, "%") as
// UTF-8 percent escapes; "/", "?", "=", "&", ":" and "#" stay as they are.
QString legacyUrlEscaped(const QString &text);

// "taobao://<item host>/item.htm?id=<id>", the id unchanged.
QString taobaoItemAddress(const QString &itemId);
// The item's web address turned into a Taobao one: percent escapes resolved, the first seven
// characters dropped when it contains "http://", then "taobao://" in front.
QString taobaoItemWebAddress(const QString &webAddress);
// "taobao://<search host>/?q=<keywords> " (the trailing blank is the service's).
QString taobaoSearchAddress(const QString &keywords);

// The text every Taobao link shows when no handler is known.
QString taobaoNotInstalledMessage();

// Whether "taobao://" has a handler.
bool canOpenTaobao();
// Opens the escaped address when Taobao has a handler, else shows the not-installed alert and
// opens nothing. True when the address was handed over.
bool openTaobaoAddress(const QString &address);
// The share code: put on the clipboard (percent escapes resolved), then "taobao://" opened;
// with no handler only the alert, the clipboard untouched.
bool openTaobaoWithShareCode(const QString &shareCode);
