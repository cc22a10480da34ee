// The date and time of the start-up log row, in the locale's general form.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <string>

namespace velmora {

// A time format without its time-zone fields ("t" outside quoted text), and without the
// brackets and separators that only framed them: "HH:mm:ss (t)" gives "HH:mm:ss".
QString WithoutTimeZone(const QString& format);

// The locale's general date-time form: its short date and its long time without the zone.
std::string GeneralDateTime(const QDateTime& now, const QLocale& locale = QLocale());

}  // namespace velmora
