// The stored spellings of booleans and 16-bit numbers (StoredValue), read from whatever a
// hand-edited settings file holds.
#include "FuzzCheck.h"
#include "core/SettingsStore.h"

#include <QString>

#include <cstddef>
#include <cstdint>

using fuzz::check;

namespace {
QString padded(const QString& text)
{
    return QStringLiteral(" \t") + text + QStringLiteral("\r\n ");
}

// "true" or "false", each letter's case taken from the input's bits.
QString wordInSomeCase(const std::uint8_t* data, std::size_t size)
{
    QString word = size % 2 ? QStringLiteral("true") : QStringLiteral("false");
    for (qsizetype i = 0; i < word.size() && size > 0; ++i) {
        if (data[static_cast<std::size_t>(i) % size] & (1U << (i % 8)))
            word[i] = word[i].toUpper();
    }
    return word;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::text(data, size);
    const std::optional<int> number = StoredValue::toInt16(text);
    const std::optional<bool> flag = StoredValue::toBool(text);

    if (number) {
        check(*number >= -32768 && *number <= 32767, "toInt16 stays within 16 bits", text);
        check(StoredValue::toInt16(QString::number(*number)) == number,
              "the number toInt16 reads, written out, reads back as itself", text);
        // Both read numbers the same way: what is a number is also a boolean.
        check(flag.has_value(), "a text toInt16 reads as a number, toBool reads too", text);
        if (*number != 0)
            check(*flag, "a non-zero number is true", text);
    }
    check(StoredValue::toInt16(padded(text)) == number && StoredValue::toBool(padded(text)) == flag,
          "blanks around a value change nothing", text);

    // The words, in any mix of cases, are booleans and not numbers.
    const QString word = wordInSomeCase(data, size);
    const bool isTrue = word.size() == 4;
    check(StoredValue::toBool(word) == isTrue && StoredValue::toBool(padded(word)) == isTrue,
          "True and False read in any case", word);
    check(!StoredValue::toInt16(word), "True and False are not numbers", word);

    // Every whole number the way the program writes it: inside 16 bits it reads back, outside
    // it is refused; as a boolean, non-zero is true.
    const auto wide = fuzz::integer<std::int32_t>(data, size);
    const std::optional<int> wideRead = StoredValue::toInt16(QString::number(wide));
    if (wide >= -32768 && wide <= 32767)
        check(wideRead == wide, "every 16-bit number reads back", QString::number(wide));
    else
        check(!wideRead, "numbers beyond 16 bits are refused", QString::number(wide));
    check(StoredValue::toBool(QString::number(wide)) == (wide != 0),
          "a whole number is true when it is not zero", QString::number(wide));

    // A fraction below one half rounds to the whole number it follows.
    const auto whole = fuzz::integer<std::int16_t>(data, size);
    const double fraction = (size > 2 ? data[2] : 0) / 512.0;
    const QString withFraction = QString::number(whole + fraction, 'f', 6);
    check(StoredValue::toInt16(withFraction) == whole, "a fraction below one half rounds away",
          withFraction);
    return 0;
}
