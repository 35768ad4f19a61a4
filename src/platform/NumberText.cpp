#include "platform/NumberText.h"

// Placeholder bodies; the real conversions replace these.
namespace NumberText {
double Val(const QString &) { return 0; }
QString Str(double v) { return QString::number(v); }
QString mystring(double v) { return Str(v).replace(',', '.'); }
QString NthField(const QString &, const QString &, int) { return QString(); }
int CountFields(const QString &, const QString &) { return 1; }
qint64 ToInt64(double) { return 0; }
QString Format(double v, const QString &) { return Str(v); }
}  // namespace NumberText
