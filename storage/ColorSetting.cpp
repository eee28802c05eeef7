#include "storage/ColorSetting.h"

#include "storage/SqlStatement.h"
#include "storage/UserPrompt.h"

#include <QDebug>
#include <QFontInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
ColorSetting* singleton = nullptr;

const char* ColorCategory = "COLOR-SETTING";
const char* QueryCategory = "QUERY-Type";
// Each query choice with the number of entries of its list in the query
// dialog.
const struct {
    const char* name;
    int choices;
} QueryChoices[] = { { "SingleOrMulti", 2 }, { "InclPictures", 2 }, { "Sort", 3 } };
}

ColorSetting* ColorSetting::instance()
{
    if (!singleton)
        singleton = new ColorSetting;
    return singleton;
}

void ColorSetting::destroy()
{
    if (!singleton)
        return;
    singleton->saveSettings();
    delete singleton;
    singleton = nullptr;
}

ColorSetting::ColorSetting()
    : m_colorScheme(readSetting(ColorCategory, "BG_COLOR", &m_readFailed))
{
    // A value another program stored outside the list falls back to the
    // first entry, as a background outside the colour table falls back to gray.
    for (const auto& choice : QueryChoices) {
        const int value = readSetting(QueryCategory, choice.name, &m_readFailed);
        m_querySettings.append({ choice.name, value >= 0 && value < choice.choices ? value : 0 });
    }
}

int ColorSetting::readSetting(const QString& category, const QString& name, bool* failed)
{
    SqlStatement statement(
        "SELECT * FROM settings WHERE category = :cat AND name = :nam", { { ":cat", category }, { ":nam", name } });
    QSqlQuery& query = statement.query();
    const bool found = statement.ok() && query.next();
    if (query.lastError().isValid()) {
        UserPrompt::tellReadFailure(query.lastError().text());
        if (failed)
            *failed = true;
    }
    return found ? query.value("value").toInt() : 0;
}

bool ColorSetting::writeSetting(const QString& category, const QString& name, int value, QString* error)
{
    const SqlStatement statement("UPDATE settings SET value = :val WHERE category = :cat AND name = :nam",
        { { ":val", value }, { ":cat", category }, { ":nam", name } });
    if (!statement.ok() && error)
        *error = statement.error();
    return statement.ok();
}

// The four rows change together, so that an interrupted exit leaves either
// the old settings or the new ones. The first failing row ends the save:
// under another program's lock each further row would wait out the busy
// timeout again before failing the same way.
void ColorSetting::saveSettings()
{
    if (m_readFailed) {
        qDebug() << "saveSettings: not written, the stored settings could not be read";
        return;
    }
    const QString error = writeAllSettings();
    if (!error.isEmpty())
        UserPrompt::current()->inform("DB-Fehler", QObject::tr("Einstellungen nicht gespeichert: %1").arg(error));
}

QString ColorSetting::writeAllSettings() const
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return db.lastError().text();
    QString error;
    bool written = writeSetting(ColorCategory, "BG_COLOR", m_colorScheme.backgroundIndex(), &error);
    for (const auto& choice : QueryChoices)
        written = written && writeSetting(QueryCategory, choice.name, getQueryType(choice.name), &error);
    if (written && db.commit())
        return QString();
    if (written)
        error = db.lastError().text();
    db.rollback();
    return error;
}

int ColorSetting::getQueryType(const QString& name) const
{
    for (const QuerySetting& setting : m_querySettings)
        if (setting.name == name)
            return setting.value;
    return 0;
}

void ColorSetting::setQueryType(const QString& name, int value)
{
    for (QuerySetting& setting : m_querySettings)
        if (setting.name == name)
            setting.value = value;
}

void ColorSetting::addFont(const QFont& font, int pixelSize)
{
    m_fonts.append(atPixelSize(font, pixelSize));
}

// A font already set to the size keeps it whatever the font system says,
// so it is not asked: loading a font engine costs the start milliseconds.
QFont ColorSetting::atPixelSize(const QFont& font, int pixelSize)
{
    QFont copy(font);
    if (copy.pixelSize() != pixelSize && QFontInfo(copy).pixelSize() != pixelSize)
        copy.setPixelSize(pixelSize);
    return copy;
}

QFont ColorSetting::fontAt(int index) const
{
    if (index < 0 || index >= m_fonts.size())
        return QFont(fontFamily());
    return m_fonts.at(index);
}
