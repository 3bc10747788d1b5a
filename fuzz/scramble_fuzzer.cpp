// The keyed scrambling the sample list is stored in (Scramble.h). The input is a key, a line
// break and a text; without a line break, all of it is the text and the key is the program's.
#include "FuzzCheck.h"
#include "collection/Scramble.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>

using fuzz::check;

namespace {
bool allCodes(const QByteArray& bytes)
{
    return !bytes.contains('\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto* end = data + size;
    const auto* cut = std::find(data, end, std::uint8_t('\n'));
    const bool keyed = cut != end;
    const QByteArray key = keyed ? QByteArray(reinterpret_cast<const char*>(data), cut - data)
                                 : QByteArrayLiteral("quillbox");
    const auto* start = keyed ? cut + 1 : data;
    const QByteArray text(reinterpret_cast<const char*>(start), end - start);
    const QString about = QString::fromLatin1(key) + QLatin1Char('\n') + QString::fromLatin1(text);

    // Bytes: the same length, codes stay codes (1 to 255), and each way undoes the other.
    const QByteArray scrambled = ScrambleText(text, key);
    const QByteArray unscrambled = UnscrambleText(text, key);
    check(scrambled.size() == text.size() && unscrambled.size() == text.size(),
          "scrambling keeps the length", about);
    if (allCodes(text)) {
        check(allCodes(scrambled) && allCodes(unscrambled), "codes stay codes", about);
        check(UnscrambleText(scrambled, key) == text, "unscrambling undoes scrambling", about);
        check(ScrambleText(unscrambled, key) == text, "scrambling undoes unscrambling", about);
    }

    // The stored form of any text without U+0000: one character a byte, and it reads back.
    const QString plain = fuzz::text(start, static_cast<std::size_t>(end - start));
    const QString stored = scrambleForStore(plain, key);
    check(std::all_of(stored.begin(), stored.end(), [](QChar c) { return c.unicode() <= 0xff; }),
          "the stored form is one character a byte", about);
    if (!plain.contains(QChar(0))) {
        check(stored.size() == plain.toUtf8().size(), "the stored form is one character a byte",
              about);
        check(unscrambleFromStore(stored, key) == plain, "the stored form reads back", about);
    }
    // A stored form edited by hand reads as something, whatever it holds.
    const QString edited = unscrambleFromStore(plain, key);
    check(edited.size() <= plain.size(), "a text read is no longer than the stored form", about);
    return 0;
}
