/*
 * Runs one number search and renders its result in two forms. run() must come first, since it
 * reads the numbers and fills m_numbers, from which text() and json() then build their output
 * without reading again. The text form turns every hit into a row of strings, measures all rows
 * and only then pads them; the JSON form maps each hit to an object.
 */
#include "care/NumberFind.h"

#include "care/JsonText.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("NumberFind", text);
}

// The order must match the headers in text() and the column numbers in isCount().
QStringList columnsOf(const SightedNumber& number)
{
    return { number.number, number.series, number.group, QString::number(number.sightings),
        number.lastSeen.toString("dd.MM.yyyy"), QString::number(number.pictures) };
}

// The counts stand right-aligned under their headers, the texts left.
bool isCount(int column)
{
    return column == 3 || column == 5;
}

// Under the header "Sichtungen", ten characters wide, a count of 7 gets nine blanks before it.
// trimmed() then drops the padding after the last column.
QString line(const QStringList& columns, const QList<int>& widths)
{
    QStringList padded;
    for (int i = 0; i < columns.size(); ++i)
        padded.append(
            isCount(i) ? columns.at(i).rightJustified(widths.at(i)) : columns.at(i).leftJustified(widths.at(i)));
    return padded.join("  ").trimmed() + '\n';
}

JsonText jsonOf(const SightedNumber& number)
{
    // Without a valid date the member stays, with the value null.
    const QJsonValue lastSeen
        = number.lastSeen.isValid() ? QJsonValue(number.lastSeen.toString("yyyy-MM-dd")) : QJsonValue();
    return JsonText::object({ { "number", QJsonValue(number.number) }, { "series", QJsonValue(number.series) },
        { "group", QJsonValue(number.group) }, { "sightings", QJsonValue(number.sightings) }, { "last_seen", lastSeen },
        { "pictures", QJsonValue(number.pictures) } });
}

}

NumberFind::NumberFind(const QString& typed)
    : m_typed(typed)
{
}

bool NumberFind::run(QString* error)
{
    const std::optional<SightedNumbers> numbers = SightedNumbers::read(error);
    if (!numbers)
        return false;
    m_numbers = numbers->find(NumberKey::Pattern(m_typed), -1).numbers;
    // True also when nothing matched; found() tells the two apart.
    return true;
}

QString NumberFind::text() const
{
    if (m_numbers.isEmpty())
        return tr("Keine Lok mit dieser Nummer.") + '\n';
    // The headers are the first row, so they take part in the widths and no column is narrower
    // than its title.
    QList<QStringList> rows
        = { { tr("Nummer"), tr("Baureihe"), tr("Gruppe"), tr("Sichtungen"), tr("Zuletzt"), tr("Bilder") } };
    for (const SightedNumber& number : m_numbers)
        rows.append(columnsOf(number));
    QList<int> widths(rows.first().size(), 0);
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths.at(i), int(row.at(i).size()));
    QString text;
    for (const QStringList& row : rows)
        text += line(row, widths);
    return text;
}

QByteArray NumberFind::json() const
{
    QList<JsonText> numbers;
    for (const SightedNumber& number : m_numbers)
        numbers.append(jsonOf(number));
    // Without a hit, "numbers" is an empty array, unlike the text form, which gives a sentence.
    return JsonText::object({ { "query", QJsonValue(m_typed) }, { "numbers", JsonText::array(numbers) } }).toJson();
}
