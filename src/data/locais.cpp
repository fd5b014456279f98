#include "locais.h"

#include <QProcessEnvironment>

namespace orvex::locais {

QString pastaDadosPadrao()
{
    const QString ambiente = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_PASTA_DADOS"));
    return ambiente.isEmpty() ? QStringLiteral("/srv/tarvio/velt/dados") : ambiente;
}

} // namespace orvex::locais
