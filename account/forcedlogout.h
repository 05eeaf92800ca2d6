#pragma once

class ServiceEnvelope;

// The forced logout: what every reply handler runs when the service answers "5000" (the
// account is in use on another device), and the single-device check on any answer but "0000".
//
// The handler's own step first: the status overlay is dismissed (Dismiss), or left as it is
// (Leave, the single-device check). Then, on the main thread's next turn: the stored password
// is erased, the member state's hourly refreshes stop, and the shell shows the forced-logout
// screen. "account", "lastTime", the auto-login flag and the member's fields stay.
enum class ForcedLogoutOverlay { Dismiss, Leave };
void runForcedLogout(ForcedLogoutOverlay overlay = ForcedLogoutOverlay::Dismiss);

// For reply handlers: runs the forced logout (dismissing the overlay) when the reply calls for
// it (ServiceEnvelope::isForcedLogout) and answers whether it did, so a handler can stop there.
bool runForcedLogoutIfNeeded(const ServiceEnvelope &reply);

// The one place that erases the stored password: the credential store's entry, and any value a
// settings file still holds under the same key (a password never belongs there).
void eraseStoredPassword();
