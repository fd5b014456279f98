#pragma once

#include "documento.h"
#include "modelo.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

class Banco;
class ConfigTerminal;
class Interacao;
class Spooler;

// The raw printing channels of the terminal: receipts, vouchers, slips and
// summaries as lines, DANFCe files, single control codes and tagged POS
// reports, each sent as one raw job. A printer the spooler does not know
// shows "Impressora não encontrada" and nothing is printed; each routine says
// whether its job was handed over.
class Impressao
{
public:
    // `local` holds `iescpos`, `loja` the row of `sistema`; `path` is read at every job.
    Impressao(const Banco &local, const Banco &loja, const ConfigTerminal &path, Spooler &spooler,
              Interacao &interacao);

    // Job names, as the spooler's queue shows them.
    static inline const QString trabalhoLinhas = QStringLiteral("Orvex");
    static inline const QString trabalhoDanfce = QStringLiteral("OX - DANFCE - NFC-e");
    static inline const QString trabalhoComando = QStringLiteral("NFCe - Comando");
    static inline const QString trabalhoRelatorio = QStringLiteral("Orvex - Relatorio");

    // Every line and CR LF; empty printer = `OX_Nome_Impressora_80mm`.
    bool imprime_linhas(const QStringList &linhas, const QString &impressora = {});
    // The framed document (store header when `cabecalho`); empty printer and
    // no model = the terminal's (`OX_Nome_Impressora_80mm`, `OX_Impressora_modelo`).
    bool imprime_com_cabecalho(const QStringList &linhas, const QString &impressora = {},
                               std::optional<int> modelo = std::nullopt, bool cabecalho = true,
                               Gaveta gaveta = Gaveta::Fechada);
    // The entry point of receipts, vouchers and summaries: the terminal's printer and model.
    bool imprime_documento(const QStringList &linhas, bool cabecalho, Gaveta gaveta = Gaveta::Fechada);
    // The file's bytes unchanged to `NFCE_Nome_impressora_padrao`. A missing or
    // unreadable file prints nothing and is told to the caller in *erro.
    bool imprime_arquivo_danfce(const QString &arquivo, QString *erro);
    // One control code (the drawer kick, for instance) to `OX_Nome_Impressora_80mm`.
    bool imprime_comando(const QString &texto);
    // The tagged POS report, framed by a reset and a feed and cut, decoded to
    // ESC/POS for the terminal's receipt printer and model.
    bool ImprimirRelatorio(const QString &texto);

    // The printer model `codigo`, or the terminal's when none is given.
    ModeloImpressora modelo(std::optional<int> codigo = std::nullopt) const;

private:
    bool envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados);
    QString impressora80mm() const;

    const Banco &m_local;
    const Banco &m_loja;
    const ConfigTerminal &m_path;
    Spooler &m_spooler;
    Interacao &m_interacao;
};

} // namespace orvex
