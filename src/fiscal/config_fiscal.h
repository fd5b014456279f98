#pragma once

#include "net/email.h"

#include <QString>

#include <optional>

namespace orvex {

class Banco;

// The shop's fiscal settings: the one row of `confignf`, typed. The CSC and
// the mail password are secrets: held here, never logged nor shown.
struct ConfigFiscal {
    int operacao = 0; // 0: homologation; anything else: production
    QString serie;    // serial number of an installed certificate
    QString pastalogo, pasta;
    int crt = 0; // 0 Simples Nacional, 1 over its revenue limit, 2 normal regime
    QString obs[4];
    double tributos_nacionais = 0; // default approximate tax percentage
    QString NFCE_token, NFCE_id_token; // the CSC and its id
    QString NFCE_Motivo_Cancelamento;
    bool NFCE_Emitir_Contingencia = false;
    int NFCe_Servicos_forma = 0, NFCe_Despesas_forma = 0; // 0: services and expenses become items
    QString NFCe_NCM_Servicos, NFCe_NCM_Despesas;
    QString NFCE_ST_Cfop, NFCE_ST_Cst, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst;
    std::optional<int> NFCE_Serie;
    bool NFCe_pag_igual_prod_os = false;
    bool aliqfixasreformatrib2026 = false;
    QString smtp_host, smtp_user, smtp_senha, smtp_cc;
    int smtp_porta = 0;
    bool smtp_ssl = false, smtp_tls = false;

    int tpAmb() const { return operacao != 0 ? 1 : 2; }
    int serieNfce() const { return NFCE_Serie.value_or(1); }

    // The row as it stands now; a shop without the row reads as empty settings.
    static std::optional<ConfigFiscal> le(const Banco &loja, QString *erro = nullptr);
};

// The web-service tuning of the terminal, kept in "confnf.xml" of its working
// folder: waits, attempts and time-outs, and the codes of the libraries the
// file has always named. This terminal has one stack (OpenSSL, libxml2 and
// xmlsec1), so the library codes are kept as written and read by nobody, and
// whatever the TLS code names, connections take TLS 1.2 or higher: every
// authoriser refuses the older versions.
struct AjustesWebServices {
    int AguardarConsultaRet = 0;
    bool AjustaAguardaConsultaRet = false;
    int IntervaloTentativas = 1000;
    int Tentativas = 5;
    int TimeOut = 10000;
    int SSLCryptLib = 3, SSLHttpLib = 2, SSLLib = 4, SSLXmlSignLib = 4;
    int NFCE_NFE_TLS_Protocolo = 4;
    int retentativas = 3;

    // "confnf.xml" of the folder; written with the defaults when missing or
    // unreadable. A field missing from the file keeps its default. The NF-e
    // set-up writes its own library codes when it is the one creating it.
    static AjustesWebServices carrega(const QString &pastaTrabalho, bool paraNFe = false);
    bool grava(const QString &arquivo) const;
};

inline const QString arquivoAjustesWebServices = QStringLiteral("confnf.xml");

struct ConfigLoja;

// ConfigurarEmail: the shop's mail account for sending documents. The sender
// is the account's user, named by the shop's trade name; the PDF of a
// document is written to `pastaPdf`. The password is a secret.
ContaEmail ConfigurarEmail(const ConfigFiscal &fiscal, const ConfigLoja &loja);

} // namespace orvex
