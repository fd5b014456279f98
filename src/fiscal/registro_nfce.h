#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvex {

class ArquivosDados;
class Banco;
struct NfceAssinada;

// What the authoriser answered for a document it authorised.
struct ProtocoloNfce {
    QString nProt;
    QByteArray protNFe; // the protNFe element as it came, kept with the document
};

// An authorised document as it is kept: the document as sent and its protocol.
QByteArray nfe_proc(const QByteArray &nfe, const QByteArray &protNFe);

// The data folder's subfolder of the NFC-e files.
QString pasta_xml_nfce(const QString &pastaDados);

// Whether number `nNF` belongs to another document than key `chave` of sale
// `venda`: one issued (authorised, offline, cancelled or voided) under
// another key, or one of another sale. Its key when it does.
std::optional<QString> numero_ocupado(const Banco &loja, int nNF, const QString &chave, qlonglong venda);

// The `nfce` row of number `nNF` when its document was issued: authorised
// or offline, neither voided nor denied.
std::optional<int> nfce_emitida(const Banco &loja, int nNF);

// GravarNFCe: the document's rows written or rewritten in one transaction,
// keyed by its number (`nfce`, its items `nfce1` and payments `nfce2`), and
// its XML saved through the file routines in "<data folder>\xml\nfce":
// "<chave>.xml" (the nfeProc, document and protocol) when authorised,
// "nfce-<nNF>.xml" (the signed document) otherwise. A number that belongs
// to another document is refused (see numero_ocupado). Returns the row's
// `numero`; nothing when the file or the rows could not be written.
std::optional<int> GravarNFCe(const Banco &loja, ArquivosDados &arquivos, const QString &pastaDados, const NfceAssinada &nfce,
                              qlonglong venda, int cliente, const std::optional<ProtocoloNfce> &protocolo, QString *erro);

// One line of the web-service log (`nfce4`): what was asked of the authoriser
// (`operacao`, e.g. "TRANSMISSÃO NORMAL DA NFCE") and what it answered.
bool registra_retorno_nfce(const Banco &loja, int numero, const QDateTime &momento, int cStat, const QString &xMotivo,
                           const QString &operacao, const QString &protocolo, QString *erro = nullptr);

} // namespace orvex
