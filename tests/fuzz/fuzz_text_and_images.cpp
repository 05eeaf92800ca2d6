// What screens show from outside input: rich-text markup, emoji names, property lists and
// pictures. The first byte picks the area; the rest is read as that area's input. Texts are read
// as raw UTF-16, so they hold unpaired surrogates as a reply or a paste can.
#include "fuzzsupport.h"

#include "foundation/screenkit/richtextlabel.h"
#include "foundation/util/emojiconverter.h"
#include "foundation/util/imageroutines.h"
#include "foundation/util/propertylist.h"
#include "foundation/util/stringadditions.h"

#include <QApplication>
#include <QDateTime>
#include <QImageReader>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

// Builds a string of at most maxUnits UTF-16 units from two input bytes each, the first as the low
// byte and the second as the high one, and stops early when the input runs out. A last odd byte
// pairs with the zero an exhausted FuzzInput yields. For example, bytes 0x3D 0xD8 give unit
// 0xD83D, a lone high surrogate. A maxUnits of 0 gives an empty string.
QString utf16From(FuzzInput &in, int maxUnits)
{
    QString text;
    while (!in.empty() && text.size() < maxUnits) {
        const char16_t low = in.byte();
        // The low byte is read in its own statement so that it is surely taken first. Inside one
        // expression the order of the two reads would be unspecified.
        text += QChar(char16_t(low | (char16_t(in.byte()) << 8)));
    }
    return text;
}

bool hasUnpairedSurrogate(const QString &text)
{
    // A text counts as holding an unpaired surrogate exactly when replacing such units changes it.
    return replacingUnpairedSurrogates(text) != text;
}

// A real number from one byte: mostly small values, now and then one that is not finite.
qreal realFrom(FuzzInput &in, qreal scale)
{
    // Bytes 253 to 255 give NaN or an infinity. Any other byte reads a second one for the
    // fraction, e.g. b = 104, scale 0.25, next byte 128 gives (4 × 0.25) + 0.5 = 1.5. Results run
    // from -100 × scale up to just under 153 × scale, so negatives come too.
    const uint8_t b = in.byte();
    switch (b) {
    case 255:
        return std::numeric_limits<qreal>::quiet_NaN();
    case 254:
        return std::numeric_limits<qreal>::infinity();
    case 253:
        return -std::numeric_limits<qreal>::infinity();
    default:
        return (int(b) - 100) * scale + in.byte() / 256.0;
    }
}

// ---- rich text ------------------------------------------------------------------------------

// The translation may only write span runs and line breaks; everything else is escaped text.
QString unexpectedMarkup(const QString &html)
{
    // With AnchorAtOffsetMatchOption, \G ties the match to the '<' at i. A span's style may hold
    // no quote or angle bracket, so the tag cannot swallow following text.
    static const QRegularExpression allowed(QStringLiteral(R"re(\G(?:<span style="[^"<>]*">|</span>|<br/>))re"));
    int depth = 0;
    // Matched tags are skipped whole, so any '>' the scan still meets stands outside every allowed
    // tag.
    for (qsizetype i = 0; i < html.size(); ++i) {
        if (html.at(i) == QLatin1Char('>'))
            return QStringLiteral("a bare '>' at %1").arg(i);
        if (html.at(i) != QLatin1Char('<'))
            continue;
        const QRegularExpressionMatch m =
            allowed.match(html, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            return QStringLiteral("a tag of its own at %1: %2").arg(i).arg(html.mid(i, 40));
        // depth counts the spans still open. A close that takes it below zero has no open before
        // it.
        if (m.captured(0).startsWith(QLatin1String("<span")))
            ++depth;
        else if (m.captured(0) == QLatin1String("</span>") && --depth < 0)
            return QStringLiteral("a close without its open at %1").arg(i);
        // One less than the match length, because the loop's ++i steps over the tag's last
        // character.
        i += m.capturedLength() - 1;
    }
    // An empty result means the markup passed. Otherwise the result names the first problem and is
    // used as the check's detail.
    return depth == 0 ? QString() : QStringLiteral("%1 runs left open").arg(depth);
}

void checkRichText(FuzzInput &in)
{
    // Reads happen in a fixed order: a length byte (0 to 23 units), the face, the size bytes,
    // three colour bytes and then up to 2048 units of markup. The three colour bytes make a colour
    // with no alpha bits.
    const QString face = utf16From(in, in.byte() % 24);
    const qreal size = realFrom(in, 0.25);
    const QRgb color = QRgb(in.byte()) << 16 | QRgb(in.byte()) << 8 | in.byte();
    const QString markup = utf16From(in, 2048);

    const QString html = RichTextLabel::translateFontMarkup(markup);
    // Whatever surrogates the markup holds, the translation must come out with whole pairs only
    // and only the allowed tags.
    FUZZ_CHECK(!hasUnpairedSurrogate(html), QStringLiteral("an unpaired surrogate in the translation"));
    const QString wrong = unexpectedMarkup(html);
    FUZZ_CHECK(wrong.isEmpty(), wrong);
    // A lone surrogate in front changes nothing but itself.
    const QString lone(QChar(0xDC00));
    // U+DC00 in front must become exactly one U+FFFD followed by the unchanged translation, so a
    // broken unit affects nothing after it.
    FUZZ_CHECK(RichTextLabel::translateFontMarkup(lone + markup) == QChar(QChar::ReplacementCharacter) + html,
               QStringLiteral("a lone surrogate in front changed the translation"));

    // A value put into a run stays that run's text, whatever it holds, and the run keeps the
    // size and colour it was given.
    const QString run = RichTextLabel::fontRun(markup, face, size, color);
    const QString translated = RichTextLabel::translateFontMarkup(run);
    // The expected content is built by cleaning surrogates, escaping, and only then turning
    // newlines into <br/>, so the inserted breaks are not escaped themselves.
    QString body = replacingUnpairedSurrogates(markup).toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    // The first quote followed by '>' closes the opening tag, since the style itself may hold
    // neither.
    const qsizetype open = translated.indexOf(QLatin1String("\">"));
    FUZZ_CHECK(translated.startsWith(QLatin1String("<span style=\"")) && open > 0
                   && translated.mid(open + 2) == body + QLatin1String("</span>"),
               QStringLiteral("a value broke out of its run: ") + translated.left(200));
    // 13 is the length of <span style=", so style is the attribute's value alone.
    const QString style = translated.mid(13, open - 13);
    // Six lowercase hex digits padded with zeros, e.g. colour 0x00ff08 gives color:#00ff08.
    const QString colorStyle = QStringLiteral("color:#%1").arg(color & 0xffffff, 6, 16, QLatin1Char('0'));
    FUZZ_CHECK(style.count(QLatin1String("color:")) == 1 && style.contains(colorStyle),
               QStringLiteral("the run's colour is not %1: %2").arg(colorStyle, style));
    // The size is compared as its printed form reads back. NaN and infinities fail the (0, 1000)
    // range, so they must leave no font-size. A size of 12.6 must give font-size:13px.
    const double printed = QString::number(size).toDouble();
    const bool sized = printed > 0 && printed < 1000;
    FUZZ_CHECK(style.count(QLatin1String("font-size:")) == (sized ? 1 : 0)
                   && (!sized || style.contains(QStringLiteral("font-size:%1px").arg(qRound(printed)))),
               QStringLiteral("the run's size is not %1: %2").arg(size).arg(style));

    // The label itself lays the translation out.
    static RichTextLabel *label = new RichTextLabel;
    label->setMarkup(markup);
    // The length's parity switches word wrap, so both layouts get exercised.
    label->setWordWrap(markup.size() % 2 == 0);
    FUZZ_CHECK(label->sizeHint().isValid(), QStringLiteral("the label has no size"));
}

// ---- emoji ----------------------------------------------------------------------------------

// The names read one by one, as a person would: a '[' , name characters, a ']'.
QString decodedByHand(const QString &text)
{
    // The reference reader. A name is '[', one or more of the listed characters, then ']'. It is
    // looked up with its brackets, and an unknown name is kept as written. A '[' that starts no
    // name is copied and the scan moves on one unit, so "[[x]" copies the first '[' and then reads
    // "[x]".
    const QMap<QString, QString> &table = setupEmojiUnicode();
    const auto isNameCharacter = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
               || u == u'-' || u == u'+';
    };
    QString out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == QLatin1Char('[')) {
            qsizetype j = i + 1;
            while (j < text.size() && isNameCharacter(text.at(j)))
                ++j;
            // j > i + 1 requires at least one name character, so "[]" is copied as plain text.
            if (j > i + 1 && j < text.size() && text.at(j) == QLatin1Char(']')) {
                const QString name = text.mid(i, j - i + 1);
                out += table.value(name, name);
                i = j + 1;
                continue;
            }
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

void checkEmoji(FuzzInput &in)
{
    // Read before the text. It later picks where the keycap goes.
    const uint8_t position = in.byte();
    const QString text = utf16From(in, 1024);

    const QString decoded = decodeEmoji(text);
    // The reference runs on the surrogate-cleaned text, so decodeEmoji must also turn lone
    // surrogates into U+FFFD.
    FUZZ_CHECK(decoded == decodedByHand(replacingUnpairedSurrogates(text)),
               QStringLiteral("names read differently in: ") + text.left(100));
    FUZZ_CHECK(!hasUnpairedSurrogate(decoded), QStringLiteral("an unpaired surrogate after decoding"));

    const QString encoded = encodeEmoji(text);
    // Without brackets, variation selectors and keycap marks of its own, a text comes back.
    if (!text.contains(QLatin1Char('[')) && !text.contains(QChar(0xFE0F)) && !text.contains(QChar(0x20E3))) {
        // The text is compared in its surrogate-cleaned form, since the decoded side holds U+FFFD
        // where the input had lone units.
        FUZZ_CHECK(decodeEmoji(encoded) == replacingUnpairedSurrogates(text),
                   QStringLiteral("no round trip for: ") + text.left(100));
    }
    (void)isEmoji(text);
    (void)stringContainsEmoji(text);

    const QString escaped = utf8ToUnicode(text);
    // Escaping may lengthen the text but must not drop units.
    FUZZ_CHECK(escaped.size() >= text.size(), QStringLiteral("escaping lost units"));
    const auto bytes = dataFromHexString(text);
    // A returned value holds one byte per two units, rounded down, e.g. 7 units give 3 bytes.
    FUZZ_CHECK(!bytes || bytes->size() == text.size() / 2, QStringLiteral("hex gave %1 bytes").arg(bytes->size()));

    QString keycaps = text;
    if (!keycaps.isEmpty()) {
        // The guard above keeps the size nonzero. The modulo puts at inside the text.
        const qsizetype at = position % keycaps.size();
        const qsizetype written = encodeKeyCap(keycaps, at, keycaps.at(at));
        // A result of 0 must leave the text as it was. Otherwise the units written at that
        // position must read as an emoji.
        FUZZ_CHECK(written == 0 ? keycaps == text : isEmoji(keycaps.mid(at, written)),
                   QStringLiteral("keycap at %1 wrote %2 units").arg(at).arg(written));
    }
}

// ---- property lists -------------------------------------------------------------------------

void writeValue(QXmlStreamWriter &xml, const QVariant &value)
{
    // Writes the value as property-list XML for each type the reader may produce. A type outside
    // these fails the check, so a new kind of value from readPropertyList shows up here.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        xml.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // Each key goes out as a <key> element just before its value, in the map's sorted
            // order.
            xml.writeTextElement(QStringLiteral("key"), it.key());
            writeValue(xml, it.value());
        }
        xml.writeEndElement();
        break;
    }
    case QMetaType::QVariantList:
        xml.writeStartElement(QStringLiteral("array"));
        for (const QVariant &item : value.toList())
            writeValue(xml, item);
        xml.writeEndElement();
        break;
    case QMetaType::QString:
        xml.writeTextElement(QStringLiteral("string"), value.toString());
        break;
    case QMetaType::LongLong:
        xml.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
        // 17 significant digits let a double read back to the same bits, e.g. 0.1 prints as
        // 0.10000000000000001.
        xml.writeTextElement(QStringLiteral("real"), QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::Bool:
        // Booleans are empty <true/> or <false/> elements with no text.
        xml.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::QDateTime:
        // ISODateWithMs keeps the milliseconds, which a plain ISO date would drop.
        xml.writeTextElement(QStringLiteral("date"), value.toDateTime().toString(Qt::ISODateWithMs));
        break;
    case QMetaType::QByteArray:
        xml.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    default:
        FUZZ_CHECK(false, QStringLiteral("a value of type %1").arg(QLatin1String(value.typeName())));
    }
}

// Compares values deeply and requires the same type at every level. Maps and lists are compared
// item by item, and anything else uses QVariant's own equality.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId())
        return false;
    switch (a.typeId()) {
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        // Both key lists are sorted, so a missing or extra key fails here before any value is
        // compared.
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        }
        return true;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    case QMetaType::Double:
        // NaN never equals itself. Two NaNs therefore count as the same here, or a NaN that was
        // read back correctly would fail.
        return a.toDouble() == b.toDouble() || (std::isnan(a.toDouble()) && std::isnan(b.toDouble()));
    default:
        return a == b;
    }
}

void checkPropertyList(const QByteArray &xml)
{
    const PropertyListResult list = readPropertyList(xml);
    // A failed read must come with no value.
    FUZZ_CHECK(list.ok() || !list.value.isValid(), QStringLiteral("a value with an error: ") + list.error);
    // Only a successful read that produced a value goes on to the round trip.
    if (!list.ok() || !list.value.isValid())
        return;
    // Whatever was read, written out again, reads back to the same value.
    QByteArray written;
    QXmlStreamWriter writer(&written);
    writer.writeStartDocument();
    // The value is wrapped in a plist root element, as the reader expects.
    writer.writeStartElement(QStringLiteral("plist"));
    writeValue(writer, list.value);
    writer.writeEndElement();
    writer.writeEndDocument();
    const PropertyListResult again = readPropertyList(written);
    FUZZ_CHECK(again.ok(), QStringLiteral("its own output refused: ") + again.error);
    FUZZ_CHECK(sameValue(again.value, list.value), QStringLiteral("read back differently"));
}

// ---- pictures -------------------------------------------------------------------------------

const QImage::Format kFormats[] = {
    QImage::Format_ARGB32_Premultiplied,
    QImage::Format_RGB32,
    QImage::Format_ARGB32,
    QImage::Format_RGB888,
    QImage::Format_Grayscale8,
    QImage::Format_Indexed8,
    QImage::Format_Mono,
    QImage::Format_RGBA64,
    QImage::Format_RGB16,
};

QImage pictureFrom(FuzzInput &in)
{
    const uint8_t kind = in.byte();
    QImage image;
    // One kind in four decodes the rest of the input as an image file. The others build a raw
    // picture.
    if (kind % 4 == 0) {
        // Through the decoders, as a photo arrives.
        image = QImage::fromData(in.rest());
    } else {
        // Two bytes give sides of 1 to 40 pixels and one picks the format from kFormats.
        image = QImage(1 + in.byte() % 40, 1 + in.byte() % 40, kFormats[in.byte() % std::size(kFormats)]);
        // Indexed and mono pictures get full colour tables, so any index the raw bytes hold has an
        // entry.
        if (image.format() == QImage::Format_Indexed8)
            image.setColorCount(256);
        else if (image.format() == QImage::Format_Mono)
            image.setColorCount(2);
        for (int y = 0; y < image.height(); ++y) {
            uchar *line = image.scanLine(y);
            // bytesPerLine includes each line's padding, so the whole buffer is filled from input.
            for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
                line[x] = in.byte();
        }
    }
    // The ratio is 1 to 3. After the decoder path, rest() has used every byte, so this read yields
    // 0 and the ratio is 1.
    image.setDevicePixelRatio(1 + in.byte() % 3);
    return image;
}

void checkPictures(FuzzInput &in)
{
    const QImage image = pictureFrom(in);
    // One of eight orientations and one of five qualities.
    const auto orientation = ImageOrientation(in.byte() % 8);
    const auto quality = InterpolationQuality(in.byte() % 5);

    const QSizeF shown = displayedSize(image, orientation);
    const QImage upright = fixOrientation(image, orientation);
    if (!image.isNull() && orientation != ImageOrientation::Up) {
        // Whole pixels of the shown size; a picture less than a point across has none left.
        const QSize pixels(int(shown.width()), int(shown.height()));
        // Sides are truncated, e.g. a shown size of 10.5 × 3.9 expects 10 × 3. An empty size
        // expects a null picture.
        FUZZ_CHECK(pixels.isEmpty() ? upright.isNull() : upright.size() == pixels,
                   QStringLiteral("upright %1x%2").arg(upright.width()).arg(upright.height()));
    }

    const QRectF crop(realFrom(in, 0.5), realFrom(in, 0.5), realFrom(in, 0.5), realFrom(in, 0.5));
    const QImage cropped = croppedImage(image, crop);
    // Only the crop's size is checked: it must fit inside the picture.
    FUZZ_CHECK(cropped.isNull() || image.rect().contains(QRect(QPoint(0, 0), cropped.size())),
               QStringLiteral("cropped beyond the picture"));

    const qint64 mode = in.byte() % 4;
    const QSizeF bounds(realFrom(in, 2), realFrom(in, 2));
    const QImage resized = resizedImageWithContentMode(image, orientation, mode, bounds, quality);
    // No side beyond the routines' largest.
    FUZZ_CHECK(resized.isNull() || (resized.width() <= 16384 && resized.height() <= 16384),
               QStringLiteral("resized to %1x%2").arg(resized.width()).arg(resized.height()));

    const QImage rotated = rotatedByDegrees(image, realFrom(in, 3));
    // Any rotation of a w × h picture is at most w + h wide, so twice that leaves room for
    // rounding and borders.
    FUZZ_CHECK(image.isNull() || rotated.isNull() || rotated.width() <= 2 * (image.width() + image.height()),
               QStringLiteral("rotated to %1x%2").arg(rotated.width()).arg(rotated.height()));

    const QSizeF roundSize(realFrom(in, 2), realFrom(in, 2));
    // A signed byte times 1000003 spans about ±128 million. This gives negative radii and radii
    // far beyond any picture.
    const qint64 radius = qint64(int8_t(in.byte())) * 1000003;
    const QImage rounded = createRoundedRectImage(image, roundSize, radius);
    // The rounded picture must have the requested size truncated to whole pixels.
    FUZZ_CHECK(rounded.isNull() || rounded.size() == QSize(int(roundSize.width()), int(roundSize.height())),
               QStringLiteral("rounded to %1x%2").arg(rounded.width()).arg(rounded.height()));

    // Blur amounts are small, about -1 to 1.5, plus the non-finite ones. The result keeps the
    // picture's size and is always RGB32.
    const QImage blurred = blurredImage(image, realFrom(in, 0.01));
    if (!image.isNull()) {
        FUZZ_CHECK(blurred.size() == image.size() && blurred.format() == QImage::Format_RGB32,
                   QStringLiteral("blurred to %1x%2").arg(blurred.width()).arg(blurred.height()));
    }
    // Multiplying by 0x01010101 repeats the byte in all four channels, e.g. 0x80 gives 0x80808080.
    FUZZ_CHECK(imageWithColor(QColor::fromRgba(in.byte() * 0x01010101u)).size() == QSize(1, 1),
               QStringLiteral("colour picture"));
}

// Refused modes and unreadable pictures are logged; a million of those lines would only slow
// the fuzzer down.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped. Only critical and fatal messages reach stderr.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // An already set platform is kept. Otherwise the offscreen one lets widgets run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    // A picture that claims to be huge is refused before its memory is taken.
    QImageReader::setAllocationLimit(16);
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz_text_and_images";
    static char *argv[] = {name, nullptr};
    // Kept for the life of the process: the label lives as long.
    new QApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // The first byte picks the area. An empty input reads 0 and goes to rich text.
    switch (in.byte() % 4) {
    case 0:
        checkRichText(in);
        break;
    case 1:
        checkEmoji(in);
        break;
    case 2:
        // The property list reads the raw bytes after the selector, zero bytes included, rather
        // than going through FuzzInput.
        checkPropertyList(QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size > 0 ? size - 1 : 0)));
        break;
    default:
        checkPictures(in);
        break;
    }
    return 0;
}
