#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

// A copy of the fixture photo folder (tests/fixtures/photos) in a temporary folder, with the
// pictures' dates set: IMG_0005 is the oldest, the others follow an hour apart in the order of
// their names. The saved photos are IMG_0001 to IMG_0009 (broken.jpg, notes.txt and
// .hidden.png are no photos); the albums are "旅行" (beach.png, and tower.jpg stored on its side
// with the camera's turn tag), "截图" (screen.png) and "空相册" (empty).
class PhotoFixture final
{
public:
    PhotoFixture();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    static QDateTime dateOf(const QString &fileName);

    // Points a fresh shared PhotoLibrary at the copy, with the access state and the answer a
    // request gets.
    void install(const QString &access = QStringLiteral("authorized"),
                 const QString &answer = QStringLiteral("granted")) const;
    // Drops every setting override and the library's state.
    static void uninstall();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
