#pragma once

#include "foundation/util/imageroutines.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The process-wide utilities: whether a reply field or a typed text counts as present, the
// forms' input checks, text metrics, the network probe, the device identifier and model, the
// upload text of a picture, signed page addresses, and two shared slots.
// Called on the main thread; udid and the network probe are also safe from other threads.
class OperatorCenter final
{
public:
    static OperatorCenter *shareInstance();

    OperatorCenter(const OperatorCenter &) = delete;
    OperatorCenter &operator=(const OperatorCenter &) = delete;

    // Presence tests. Values are whatever a reply or a field holds: a text, a number, a list,
    // a JSON null (std::nullptr_t), or nothing (an invalid QVariant).

    // Yes only for a text that is not empty once spaces and tabs are trimmed from both ends.
    // Line breaks are not trimmed: a text of one line break counts as present.
    bool isCurrentStringAvailable(const QVariant &value) const;
    // Yes for a list with at least one element; anything that is not a list gives no.
    bool isCurrentArrayAvailable(const QVariant &value) const;
    // The value trimmed of spaces and tabs when it is a present text, else "".
    QString availableString(const QVariant &value) const;
    // availableString without any line break or plain space, then trimmed of whitespace and
    // line breaks of every kind; inner tabs stay. For card numbers and account names.
    QString replaceWhiteSpaceAndNewLine(const QVariant &value) const;
    // The comparison for reply codes: both present, the same length in UTF-16 units, and
    // equal ignoring case with runs of digits compared by value. Blank never equals anything.
    bool isCurrentStringA(const QVariant &a, const QVariant &equalStringB) const;

    // Input checks (patterns match the whole text).

    // Eleven digits with a known mainland prefix: 130-139, 147, 150-153, 155-159, 170, 176-178,
    // 180-189.
    bool isCurrentMobileNumAvailable(const QString &text) const;
    bool isCurrentEmailAddressAvailable(const QString &text) const;
    // 16 to 19 UTF-16 units; the characters and the bank are not looked at.
    bool isCurrentBankcardNoAvailable(const QString &text, const QString &bankName) const;
    // Non-empty and every unit in U+4E00..U+9FFF.
    bool isCurrentIsChinese(const QString &text) const;
    // 15 or 18 characters, digits but for a last "x" or "X".
    bool isCurrentIdentityCardAvailable(const QString &text) const;
    bool isCurrentURLAvaliable(const QString &text) const;
    // An integer (a float) with an optional sign and nothing else but surrounding whitespace.
    bool isPureInt(const QString &text) const;
    bool isPureFloat(const QString &text) const;
    // Yes as soon as one unit lies in U+4E01..U+9FFE.
    bool isCurrentIncludeChinese(const QString &text) const;
    // Yes when the units' non-zero bytes outnumber the units (some unit has both bytes set).
    bool isCurrentStringContainPinyin(const QString &text) const;

    // Text metrics in points, with the system font of the given pixel size.

    // The text's width on one line (explicit line breaks start new lines) plus 3 points for
    // every UTF-16 unit: the allowance every caller sizes its labels with.
    qreal textWidthForHeight(qreal height, qreal fontSize, const QString &text) const;
    // The height of the text wrapped at word boundaries to the width, fractional.
    qreal textHeightForWidth(qreal width, qreal fontSize, const QString &text) const;
    // The height of the text wrapped anywhere (also inside words) to the width.
    float heightForString(const QString &text, float fontSize, float andWidth) const;

    // Device and network.

    // Whether the probe host of the settings answers (see NetworkProbe). Blocks the caller at
    // most NetworkProbe::DefaultTimeoutMs.
    bool isCurrentNetWorkAvailable() const;
    // 40 lower-case hexadecimal digits, the same for this machine across runs: SHA-1 of the
    // machine id with the application id, kept in the settings once made.
    QString udid() const;
    // The hardware string standing for the phone model (the device/machine setting).
    QString getSysInfo() const;
    // The model name for getSysInfo; "i386" for a string outside the table.
    QString platformType() const;
    static QString platformTypeForMachine(const QString &machine);
    // No on phones up to the 5s, which get the smaller font sizes.
    bool getFontWithSystem() const;
    // Whether the probe host answers over a non-cellular link, respectively a cellular one.
    bool isEnableWIFI() const;
    bool isEnable2G3G() const;
    QString systemVersion() const;
    QString systemName() const;
    QString deviceName() const;

    // Pictures. Sizes are in points (pixels divided by the device pixel ratio).

    QImage fixOrientation(const QImage &image, ImageOrientation orientation = ImageOrientation::Up) const;
    // The upload text of a picture: upright, halved when wider than 300 and taller than 600
    // points, JPEG at quality 50 (PNG when JPEG cannot be written), Base64 on one line; with
    // appendExtentions prefixed by getImageType and ",". "" for no picture or one that cannot
    // be encoded.
    QString image2String(const QImage &image, bool appendExtentions,
                         ImageOrientation orientation = ImageOrientation::Up) const;
    QByteArray image2Data(const QImage &image) const;
    // "jpg", "png" or "unknow", by which encoding can be written.
    QString getImageType(const QImage &image) const;
    // Upright, then stretched to the fit of getAdjustSize into a new bitmap of scale 1.
    QImage scaleFromImage(const QImage &image, const QSizeF &toSize,
                          ImageOrientation orientation = ImageOrientation::Up) const;
    // The target reduced along one side to keep the source's proportions.
    QSizeF getAdjustSize(const QSizeF &size, const QSizeF &srcSize) const;
    // Upright and cut to a centred square of the shorter side.
    QImage generateSquareImageBaseOnWidth(const QImage &image,
                                          ImageOrientation orientation = ImageOrientation::Up) const;
    // scaleFromImage to (width, width / ratio).
    QImage generateImage(const QImage &image, qreal forWHScale, qreal forWidth) const;
    // The picture in an upload text (the part after the last ","); null when there is none.
    QImage string2Image(const QString &text) const;

    // The address of a signed service page: dic is signed in place (it gains "sign_pwd"), then
    // every pair is appended as a query in the dictionary's order. Keys and values are
    // escaped one by one, so a value holding "&", "=", "+" or "#" cannot rewrite the query;
    // the signature covers the raw values.
    QString getUrlWithBaseUrl(const QString &baseUrl, QVariantMap &dic) const;

    // The value's binary digits, most significant first (none for 0), padded with "0" on the
    // left to the length; a longer digit string comes back whole.
    QString decimalTOBinary(quint16 value, int withLength) const;

    // Slots.
    QObject *appDelegate() const { return m_appDelegate; }
    void setAppDelegate(QObject *appDelegate) { m_appDelegate = appDelegate; }
    QString taobaoId() const { return m_taobaoId; }
    void setTaobaoId(const QString &taobaoId) { m_taobaoId = taobaoId; }
    QObject *rootNav() const { return m_rootNav; }
    void setRootNav(QObject *rootNav) { m_rootNav = rootNav; }
    QString bindState() const { return m_bindState; }
    void setBindState(const QString &bindState) { m_bindState = bindState; }
    QVariantList aryRejectReasons() const { return m_aryRejectReasons; }
    void setAryRejectReasons(const QVariantList &reasons) { m_aryRejectReasons = reasons; }
    bool isAudioPlaying() const { return m_isAudioPlaying; }
    void setIsAudioPlaying(bool playing) { m_isAudioPlaying = playing; }
    bool isMobileShaking() const { return m_isMobileShaking; }
    void setIsMobileShaking(bool shaking) { m_isMobileShaking = shaking; }
    QVariantMap faceEmotionsDic() const { return m_faceEmotionsDic; }
    void setFaceEmotionsDic(const QVariantMap &faces) { m_faceEmotionsDic = faces; }

private:
    OperatorCenter();

    QPointer<QObject> m_rootNav;
    QString m_taobaoId;
    QString m_bindState;
    QVariantList m_aryRejectReasons;
    QPointer<QObject> m_appDelegate;
    bool m_isAudioPlaying = false;
    bool m_isMobileShaking = false;
    QVariantMap m_faceEmotionsDic;
    mutable QMutex m_udidMutex;
    mutable QString m_udid;
};
