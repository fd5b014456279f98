#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace orvex {

class Certificado;
class TabelaWebservices;

// The authoriser's web services a counter terminal calls (model 65, 4.00).
enum class ServicoSefaz {
    Autorizacao,       // NFeAutorizacao4: enviNFe
    RetAutorizacao,    // NFeRetAutorizacao4: consReciNFe
    ConsultaProtocolo, // NFeConsultaProtocolo4: consSitNFe
    StatusServico,     // NFeStatusServico4: consStatServ
    RecepcaoEvento,    // NFeRecepcaoEvento4: envEvento
    Inutilizacao,      // NFeInutilizacao4: inutNFe
    ConsultaCadastro,  // CadConsultaCadastro4: ConsCad (the taxpayer registry)
};

// The service's name in the address table and its SOAP namespace and operation.
QString nome_servico(ServicoSefaz servico);
QString namespace_servico(ServicoSefaz servico);
QString operacao_servico(ServicoSefaz servico);

// The SOAP 1.2 envelope of a request: the payload (no declaration, no
// whitespace) inside nfeDadosMsg of the service's namespace, no header.
QByteArray envelope_soap(ServicoSefaz servico, const QByteArray &payload);

// The answer's ret… element (retEnviNFe, retConsSitNFe…), found by its local
// name in the NF-e namespace whatever wraps it; empty when there is none.
QByteArray retorno_soap(const QByteArray &resposta);

// Where and how to reach the authoriser.
struct ConfigSefaz {
    QString uf;
    int tpAmb = 2;
    QString urlBase;       // replaces the scheme, host and port of every address (a stand-in, a proxy)
    QString caAutorizador; // PEM bundle the authoriser's certificate must chain to; empty: the system's
    int tempoLimiteMs = 10000;
};

// The answer of one call. `chegou` false: no answer came (refused, time-out,
// connection lost), so the outcome of a send is unknown.
struct RespostaSefaz {
    bool chegou = false;
    int http = 0;
    QByteArray retorno; // the ret… element
    QString erro;
};

// SOAP 1.2 over HTTPS with the emitter's certificate (mutual TLS, TLS 1.2 or
// higher, the peer always verified). One call waits on Qt's asynchronous
// networking for at most the configured time without answer.
class ClienteSefaz
{
public:
    ClienteSefaz(ConfigSefaz config, std::shared_ptr<const Certificado> certificado, const TabelaWebservices &tabela);
    ~ClienteSefaz();

    // The service's address for the configured state and environment.
    std::optional<QString> endereco(ServicoSefaz servico) const;
    RespostaSefaz chama(ServicoSefaz servico, const QByteArray &payload);

private:
    ConfigSefaz m_config;
    std::shared_ptr<const Certificado> m_certificado;
    const TabelaWebservices &m_tabela;
};

} // namespace orvex
