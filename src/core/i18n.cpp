#include "core/i18n.h"

namespace clavora {

QString _(const QString& source)
{
    return source;
}

QString fill(const QString& tmpl, std::initializer_list<std::pair<QString, QString>> values)
{
    QString out;
    out.reserve(tmpl.size());
    qsizetype i = 0;
    while (i < tmpl.size()) {
        if (tmpl[i] == u'{') {
            const qsizetype close = tmpl.indexOf(u'}', i + 1);
            if (close > i) {
                const QStringView name = QStringView(tmpl).mid(i + 1, close - i - 1);
                bool found = false;
                for (const auto& [key, value] : values) {
                    if (name == key) {
                        out += value;
                        found = true;
                        break;
                    }
                }
                if (found) {
                    i = close + 1;
                    continue;
                }
            }
        }
        out += tmpl[i];
        ++i;
    }
    return out;
}

} // namespace clavora
