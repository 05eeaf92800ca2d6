#pragma once

#include <functional>

class QObject;

// How the screens that attach pictures (task screenshots, the avatar, feedback) ask for the
// photos before they open the album picker: not determined, the library is asked (the desktop
// answers from its settings) and the picker opens once access is given; denied, an alert says
// where to allow it; authorised, the picker opens at once; restricted, nothing happens. Nothing
// runs once context is gone.
void preQueryUserAllowedAccessAlbum(QObject *context, std::function<void()> openPicker);

// The alert shown when access was denied.
inline constexpr const char16_t *kPhotoAccessDeniedText = u"请在[设置]->[隐私]里边允许Tarnwick访问相册";
