/*
 * Scrambles bytes by adding a cyclic key byte to each, folding sums above 255 back into 1 to 255,
 * and unscrambles by subtracting. The store forms wrap this around UTF-8, keeping one Latin-1
 * character per byte. Both directions share keyed, which steps through the key in step with the
 * text.
 */
#include "Scramble.h"

#include "platform/EventPump.h"

namespace {
template<class Combine>
QByteArray keyed(const QByteArray& text, const QByteArray& key, EventPump* pump, Combine combine)
{
    QByteArray out(text.size(), '\0');
    // j advances only when there is a key, wrapping to 0 after the last key byte; an empty key
    // combines every byte with 0.
    qsizetype j = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pump)
            pump->soon();
        // The cast to unsigned char keeps bytes above 127 in 128 to 255 instead of making them
        // negative.
        const int code = static_cast<unsigned char>(text[i]);
        const int keyCode = key.isEmpty() ? 0 : static_cast<unsigned char>(key[j]);
        if (!key.isEmpty() && ++j >= key.size())
            j = 0;
        out[i] = static_cast<char>(combine(code, keyCode));
    }
    return out;
}
} // namespace

QByteArray ScrambleText(const QByteArray& text, const QByteArray& key, EventPump* pump)
{
    return keyed(text, key, pump, [](int code, int keyCode) {
        // Example: 200 with key byte 100 sums to 300, above 255, giving 45.
        const int sum = code + keyCode;
        return sum > 255 ? sum - 255 : sum;
    });
}

QByteArray UnscrambleText(const QByteArray& text, const QByteArray& key, EventPump* pump)
{
    return keyed(text, key, pump, [](int code, int keyCode) {
        // Example: 45 minus 100 is -55, below 1, giving 200 again. Results stay within 1 to 255,
        // so a 0 byte with key 0 comes back as 255.
        const int difference = code - keyCode;
        return difference < 1 ? difference + 255 : difference;
    });
}

QString scrambleForStore(const QString& text, const QByteArray& key, EventPump* pump)
{
    // Latin-1 maps each byte to the character with the same code, so toLatin1 on the stored text
    // gives back exactly these bytes.
    return QString::fromLatin1(ScrambleText(text.toUtf8(), key, pump));
}

QString unscrambleFromStore(const QString& stored, const QByteArray& key, EventPump* pump)
{
    return QString::fromUtf8(UnscrambleText(stored.toLatin1(), key, pump));
}
