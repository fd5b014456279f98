#include "documento.h"

#include "modelo.h"

#include "data/banco.h"
#include "data/cp1252.h"
#include "data/funcoes.h"

namespace orvex {

QStringList documento_emoldurado(const QStringList &linhas, const ModeloImpressora &modelo, const DadosLoja *loja,
                                Gaveta gaveta)
{
    const int w = modelo.largura;
    const QString regua(w, u'=');
    QStringList doc;
    if (!modelo.inicializar.isEmpty())
        doc << modelo.inicializar;
    if (loja) {
        const auto negrito = [&](const QString &texto) {
            return modelo.ativa_negrito + centraliza(texto, w) + modelo.desativa_negrito;
        };
        doc << negrito(loja->fantasia);
        if (!loja->razao.isEmpty())
            doc << negrito(loja->razao);
        doc << centraliza(loja->endereco_completo, w) << centraliza(loja->bairro, w)
            << centraliza(loja->cidade + u' ' + loja->uf, w);
        if (!loja->telefone.isEmpty())
            doc << centraliza(QStringLiteral("Fone(s)") + loja->telefone, w);
        doc << QStringLiteral("CNPJ ") + loja->cnpj + QStringLiteral(" I.E. ") + loja->ie << regua;
    }
    doc << linhas << regua;
    for (int i = 0; i < modelo.avanco; ++i)
        doc << QStringLiteral(" ");
    if (!modelo.guilhotina.isEmpty())
        doc << modelo.guilhotina;
    if (gaveta == Gaveta::Abre && !modelo.gaveta.isEmpty())
        doc << modelo.gaveta;
    return doc;
}

QByteArray bytes_das_linhas(const QStringList &linhas)
{
    QByteArray bytes;
    for (const QString &linha : linhas)
        bytes += para_cp1252(linha) + "\r\n";
    return bytes;
}

} // namespace orvex
