/*
 * Routes a request for the album picker through the photo library's authorization status: the
 * picker opens at once, or after the first query succeeds; a denial shows an alert; anything else
 * is only logged.
 */
#include "foundation/screenkit/photoaccess.h"

#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/logging.h"
#include "platform/photolibrary.h"

#include <QPointer>

void preQueryUserAllowedAccessAlbum(QObject *context, std::function<void()> openPicker)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    switch (library.authorizationStatus()) {
    // Asking for the groups is what raises the prompt. Success opens the picker, and a refusal is
    // only logged.
    case PhotoAuthorizationStatus::NotDetermined:
        // Reading the albums is what asks the question; the picker reads them again itself.
        library.enumerateGroups(
            context,
            [openPicker](const QList<PhotoAlbum> &) {
                qCInfo(lcPhotoAccess) << "photo access given";
                openPicker();
            },
            [](const PhotoLibraryError &error) {
                qCInfo(lcPhotoAccess).noquote() << "photo access refused:" << error.description;
            });
        break;
    case PhotoAuthorizationStatus::Denied:
        // The alert has no title. Its body is the denied-access text declared with this function.
        AlertView::showAlert(QString(), QString::fromUtf16(kPhotoAccessDeniedText));
        break;
    case PhotoAuthorizationStatus::Authorized:
        openPicker();
        break;
    case PhotoAuthorizationStatus::Restricted:
        qCInfo(lcPhotoAccess) << "photo access is restricted on this device";
        break;
    }
}
