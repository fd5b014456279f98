/*
 * Builds what the receipt printer receives: the framed document as lines, those lines as CP1252
 * bytes ending in CR LF, raw byte sequences and the printer's QR command. The model's control
 * codes travel inside the lines as characters 0–255.
 */
#include "documento.h"

#include "modelo.h"

#include "data/banco.h"
#include "data/cp1252.h"
#include "data/funcoes.h"

namespace orvex {

QStringList documento_emoldurado(const QStringList &linhas, const ModeloImpressora &modelo, const DadosLoja *loja,
                                Gaveta gaveta)
{
    // Line width of the model in characters; the rule and every centred header line use it.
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
    // Each feed step is a line holding one space, placed after the closing rule and before the
    // cut.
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

QByteArray bytes_impressora(std::initializer_list<int> valores)
{
    QByteArray b;
    // Only the low byte of each value is kept, so values are expected in 0–255.
    for (const int v : valores)
        b.append(char(v));
    return b;
}

namespace {

// One function of the QR command: GS ( k pL pH cn fn parameters, cn '1' for QR.
QByteArray funcaoQr(int fn, const QByteArray &parametros)
{
    // The length counts cn and fn plus the parameters, split into pL (low byte) and pH. For
    // example, 101 parameter bytes give n 103, so pL is 103 and pH is 0.
    const qsizetype n = parametros.size() + 2;
    return bytes_impressora({0x1D, '(', 'k', int(n & 0xFF), int(n >> 8), '1', fn}) + parametros;
}

} // namespace

QByteArray comando_qrcode(const QString &dados, int modulo, CorrecaoQr correcao)
{
    const QByteArray conteudo = dados.toUtf8();
    // Above this no QR symbol can hold the data; the printer would print nothing anyway.
    if (conteudo.isEmpty() || conteudo.size() > 7089)
        return {};
    return funcaoQr('A', bytes_impressora({'2', 0}))              // model 2
           + funcaoQr('C', bytes_impressora({modulo}))            // module size in dots
           + funcaoQr('E', bytes_impressora({char(correcao)}))    // error correction
           + funcaoQr('P', '0' + conteudo)                        // store the data
           + funcaoQr('Q', bytes_impressora({'0'}));              // print it
}

} // namespace orvex
