#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace orvex {

// The NFC-e addresses of every state: one row per state, environment (tpAmb)
// and service, tab-separated with a header (uf, ambiente, servico, versao, url).
// Services: NFeAutorizacao4, NFeRetAutorizacao4, NFeConsultaProtocolo4,
// NFeStatusServico4, NFeRecepcaoEvento4, NFeInutilizacao4 (SOAP endpoints, the
// states served by SVRS already carrying the SVRS addresses), NfeConsultaQR (the
// QR-consult base address) and urlChave (the text for infNFeSupl/urlChave and
// the receipt, taken as is), and the registry query CadConsultaCadastro4 of
// the states whose address is known (SP). Names are matched without regard to case;
// "QRCode" and "RecepcaoEvento4" name the same as NfeConsultaQR and NFeRecepcaoEvento4.
class TabelaWebservices
{
public:
    // The table compiled into the program.
    static const TabelaWebservices &embutida();
    // A table kept by the shop, for when an authoriser moves before the program is updated.
    static std::optional<TabelaWebservices> deArquivo(const QString &arquivo, QString *erro);
    static std::optional<TabelaWebservices> deTexto(const QByteArray &tsv, QString *erro);
    // The table a terminal works with: the shop's own "nfce-webservices.tsv"
    // in its working folder when there is one, else the compiled-in table.
    static std::optional<TabelaWebservices> doTerminal(const QString &pastaTrabalho, QString *erro);

    // Nothing for an unknown state, environment or service, or a model other than 65.
    std::optional<QString> endereco(const QString &uf, int tpAmb, const QString &servico, int modelo = 65) const;
    qsizetype linhas() const { return m_enderecos.size(); }

private:
    QHash<QString, QString> m_enderecos; // "UF|tpAmb|servico in lower case" → address
};

// The address from the compiled-in table.
std::optional<QString> endereco_nfce(const QString &uf, int tpAmb, const QString &servico, int modelo = 65);

} // namespace orvex
