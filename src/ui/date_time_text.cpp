#include "ui/date_time_text.h"

namespace velmora {

namespace {

bool IsOpening(QChar c) {
    return c == QLatin1Char('(') || c == QLatin1Char('[');
}

bool Closes(QChar opening, QChar c) {
    return (opening == QLatin1Char('(') && c == QLatin1Char(')')) ||
           (opening == QLatin1Char('[') && c == QLatin1Char(']'));
}

}  // namespace

QString WithoutTimeZone(const QString& format) {
    // The pieces outside quotes lose their "t"; a bracket pair left with only blanks inside goes
    // too, and the blanks around it are folded by simplified().
    QString kept;
    bool quoted = false;
    qsizetype opened = -1;  // where the last bracket outside quotes opened in kept
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            opened = -1;
        }
        if (quoted || c == QLatin1Char('\'')) {
            kept += c;
            continue;
        }
        if (c == QLatin1Char('t'))
            continue;
        if (IsOpening(c)) {
            opened = kept.size();
        } else if (opened >= 0 && Closes(kept[opened], c)) {
            if (kept.mid(opened + 1).trimmed().isEmpty()) {
                kept.truncate(opened);
                opened = -1;
                continue;
            }
            opened = -1;
        }
        kept += c;
    }
    return kept.simplified();
}

std::string GeneralDateTime(const QDateTime& now, const QLocale& locale) {
    return (locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(now.time(), WithoutTimeZone(locale.timeFormat(QLocale::LongFormat))))
        .toStdString();
}

}  // namespace velmora
