#include "nfce.h"

#include "data/dm.h"
#include "data/relogio.h"
#include "fiscal/emissao_nfce.h"
#include "net/arquivos.h"

#include <QDir>
#include <QFileInfo>

namespace orvex::admin {

bool geraNfce(const QString &pasta, qlonglong venda, const QString &saida, QString *relato, QString *erro)
{
    Dm dm(pasta);
    if (!dm.abre(erro))
        return false;
    const RelogioSistema relogio;
    const AmbienteEmissao ambiente{dm.banco(), dm.path(), QDir(pasta).absolutePath(), relogio};
    auto numero = dm.banco().consulta(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = ?"), {venda}, erro);
    if (!numero)
        return false;
    const int atual = numero->next() ? numero->value(0).toInt() : 0;
    const auto nfce = GerarNFCe(ambiente, venda, atual, std::nullopt, erro);
    if (!nfce)
        return false;
    const QString arquivo = saida.isEmpty() ? QDir(pasta).filePath(nfce->chave + QStringLiteral("-nfe.xml")) : saida;
    if (!grava_atomico(arquivo, nfce->xml)) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar %1").arg(arquivo);
        return false;
    }
    *relato = QStringLiteral("NFC-e nº %1 da venda %2 (chave %3) assinada e válida: %4")
                  .arg(nfce->nNF)
                  .arg(venda)
                  .arg(nfce->chave, QFileInfo(arquivo).absoluteFilePath());
    return true;
}

} // namespace orvex::admin
