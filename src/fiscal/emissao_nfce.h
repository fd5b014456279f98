#pragma once

#include "gerador_nfce.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace orvex {

class Banco;
class Certificado;
class ConfigTerminal;
class Relogio;

// Where and how a terminal signs its documents.
struct AmbienteEmissao {
    const Banco &loja;
    const ConfigTerminal &path; // certificate, schema folder and PIX provider settings
    QString pastaTrabalho;
    const Relogio &relogio;
};

// A built NFC-e ready to leave the terminal: signed, with its QR code, and
// valid against the official schema.
struct NfceAssinada {
    int nNF = 0;
    QString cNF, chave, qrCode, urlChave;
    int tpAmb = 2, tpEmis = 1;
    double vNF = 0;
    QByteArray xml; // NFe: infNFe, infNFeSupl and Signature
};

// Contingency data of a document issued offline.
struct Contingencia {
    QDateTime inicio;
    QString justificativa;
};

// The emitter's certificate as the terminal's settings name it: a PFX file
// with its password (`tipo_certificado` ≠ 0) or a certificate installed on the
// machine, found by the serial number in `confignf.serie`. Opening a PFX costs
// a few milliseconds, so an opened one is kept until its file or password
// changes. Nothing on failure, with the reason in *erro.
std::shared_ptr<const Certificado> certificado_do_terminal(const ConfigTerminal &path, const QString &serieInstalado,
                                                           QString *erro);

// The folder of certificates installed on this machine (PEM certificate and
// key pairs, readable by the terminal's user only).
QString pasta_certificados_instalados();

// ConfigurarNFe: what the registry query of the tax authority (an NF-e
// service) works with: the certificate installed on the machine, named by
// `confignf.serie` (never a PFX file), the web-service tuning, the state and
// the environment.
struct ConfigNFe {
    AjustesWebServices ajustes;
    QString uf;
    int tpAmb = 2;
};
std::optional<std::pair<ConfigNFe, std::shared_ptr<const Certificado>>> ConfigurarNFe(const Banco &loja, const QString &pastaTrabalho, QString *erro);

// GerarNFCe: the NFC-e of a stored sale. A `numero` below 1 draws the next
// number of the shop's counter; the sale keeps its number and random code, so
// building the same number again gives the same key. The document is signed,
// gets its QR code and is validated: a document the schema refuses is not
// handed back, and *erro names the element that failed.
// `recusadoPeloSchema` tells a document the schema refused from one that could
// not be built or signed.
std::optional<NfceAssinada> GerarNFCe(const AmbienteEmissao &ambiente, qlonglong venda, int numero,
                                      const std::optional<Contingencia> &contingencia, QString *erro,
                                      bool *recusadoPeloSchema = nullptr);

} // namespace orvex
