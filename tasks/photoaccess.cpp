/*
 * Opens the photo picker only once the library's authorization allows it. When the member has not
 * yet decided, reading the albums asks them first. A refusal, or a restriction on the device, is
 * only logged, and an earlier refusal shows an alert.
 */
#include "tasks/photoaccess.h"

#include "foundation/screenkit/alertview.h"
#include "platform/photolibrary.h"
#include "tasks/logging.h"

#include <QPointer>

void preQueryUserAllowedAccessAlbum(QObject *context, std::function<void()> openPicker)
{
    PhotoLibrary &library = PhotoLibrary::shared();
    switch (library.authorizationStatus()) {
    // openPicker runs only from the success callback, so a refusal opens nothing and leaves just a
    // log line.
    case PhotoAuthorizationStatus::NotDetermined:
        // Reading the albums is what asks the question; the picker reads them again itself.
        library.enumerateGroups(
            context,
            [openPicker](const QList<PhotoAlbum> &) {
                qCInfo(lcTaskPhotos) << "photo access given";
                openPicker();
            },
            [](const PhotoLibraryError &error) {
                qCInfo(lcTaskPhotos).noquote() << "photo access refused:" << error.description;
            });
        break;
    case PhotoAuthorizationStatus::Denied:
        AlertView::showAlert(QString(), QString::fromUtf16(kPhotoAccessDeniedText));
        break;
    case PhotoAuthorizationStatus::Authorized:
        openPicker();
        break;
    // Neither an alert nor the picker, only a log line.
    case PhotoAuthorizationStatus::Restricted:
        qCInfo(lcTaskPhotos) << "photo access is restricted on this device";
        break;
    }
}
