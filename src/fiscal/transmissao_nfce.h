#pragma once

#include "cliente_sefaz.h"
#include "emissao_nfce.h"

#include <QStringList>

namespace orvex {

class ArquivosDados;
class Banco;
class ServicosFabricante;

// How a transmission ended (`TRetorno_NFe_Sefaz.retorno`).
enum class RetornoTransmissao {
    Autorizada = 0,
    Contingencia = 1, // issued offline, to be transmitted later
    ErroGeracao = 2,  // not built or not signed
    ErroSchema = 3,   // refused by the schema
    Rejeitada = 4,
    Denegada = 5,
    NaoEnviada = 6, // no communication, or the retries ran out
};

struct ResultadoTransmissao {
    RetornoTransmissao retorno = RetornoTransmissao::NaoEnviada;
    int cStat = 0;
    QString xMotivo, nProt;
    QStringList mensagem;
    std::optional<NfceAssinada> nfce; // the document as it was recorded
    int registro = 0;                 // its `nfce.numero`
};

// The authoriser as the transmission sees it: a call to a service, and
// whether it can be reached at all. The SOAP client is the real one.
class CanalSefaz
{
public:
    virtual ~CanalSefaz() = default;
    virtual RespostaSefaz chama(ServicoSefaz servico, const QByteArray &payload) = 0;
    virtual bool alcancavel() = 0;
};

// The real authoriser: calls through the SOAP client; reachable when a TCP
// connection to `alvo` ("host:port", a setting: a shop behind a firewall
// cannot reach an arbitrary public address) opens within half a second, or on
// a second try 50 ms later. An empty target probes the authorisation
// service's own address.
class CanalHttps final : public CanalSefaz
{
public:
    CanalHttps(ClienteSefaz &cliente, QString alvo = {});
    RespostaSefaz chama(ServicoSefaz servico, const QByteArray &payload) override;
    bool alcancavel() override;

private:
    ClienteSefaz &m_cliente;
    QString m_alvo;
};

// InternetDisponivel: whether a TCP connection to `host:porta` opens.
bool internet_disponivel(const QString &host, quint16 porta, int esperaMs = 500);

struct AmbienteTransmissao {
    AmbienteEmissao emissao;
    ArquivosDados &arquivos;
    QString pastaDados;
    CanalSefaz &canal;
    int retentativas = 3; // from confnf.xml
    // The maker's archive, which receives every authorised document; none: not sent.
    ServicosFabricante *servicos = nullptr;
};

// TransmitirNFCe: builds the sale's NFC-e and sends it. Authorised, denied
// and rejected documents end there; an answer that never came is settled by
// asking the authoriser for the key, and a duplicate (204) too, so a document
// is never taken as unsent when it was authorised. Without communication the
// document is issued offline when the shop allows it. Every answer is logged
// (`nfce4`) before anything is done with it.
ResultadoTransmissao TransmitirNFCe(const AmbienteTransmissao &ambiente, qlonglong venda, int cliente, int numero);

// TransmitirContingencia: sends again the offline document of the `nfce` row
// `registro`. Only an authorisation with its protocol counts; a duplicate
// (204) asks the authoriser for the key. True when the row is now authorised.
bool TransmitirContingencia(const AmbienteTransmissao &ambiente, int registro, QString *erro = nullptr);

// ConsultarSemProtocolo: asks the authoriser for the row's key and records
// what it says: 100 authorised (the nfeProc kept), 101 cancelled, 217 not
// there. The answer's status (its reason in *xMotivo); nothing when none came.
std::optional<int> ConsultarSemProtocolo(const AmbienteTransmissao &ambiente, int registro, QString *erro = nullptr,
                                         QString *xMotivo = nullptr);

// CancelarNFCe: the cancellation event (110111) of the authorised NFC-e of
// row `registro`, signed and sent; the reason takes 15 to 255 characters. A
// duplicate event (573) asks the authoriser for the key. True when the row is
// cancelled (or already was); the event is kept as "canc-<chave>.xml".
bool CancelarNFCe(const AmbienteTransmissao &ambiente, int registro, const QString &motivo, QString *erro = nullptr);

// InutilizarNumero: voids number `n` at the authoriser (model 65, the shop's
// series, this year). Voided now or already (206, 256, 563), the number gets
// its `nfce` row marked (one is made when it has none), the request and
// answer are kept as "inut-<n>.xml", and a sale that held the number lets it
// go, so its next emission draws a new one. A number already used (241) is
// not voided. True when the number is voided.
bool InutilizarNumero(const AmbienteTransmissao &ambiente, int n, QString *erro = nullptr,
                      const QString &justificativa = QStringLiteral("FALHA NO GERENCIAMENTO DA SEQUENCIA"));

// InutilizarNumeroManual: the voiding asked for in the NFC-e manager, with
// the justification the operator typed (15 to 255 characters). As
// InutilizarNumero, and its result is the real outcome.
bool InutilizarNumeroManual(const AmbienteTransmissao &ambiente, int n, const QString &justificativa, QString *erro = nullptr);

// What the pending-documents routine did.
struct ResumoPendencias {
    int transmitidas = 0, inutilizadas = 0, canceladas = 0;
    QStringList falhas;
};

// ProcessarPendenciasNFCe: the documents of the last four days left pending.
// Numbers missing between recorded ones are voided, except a number a sale
// drew in the last ten minutes (another terminal may be emitting it).
// Offline documents are sent again. A document sent without a recorded
// answer is asked for by its key: authorised, it is recorded so and kept for
// its sale, and cancelled only when that sale is already covered by another
// authorised NFC-e; unknown to the authoriser, its number is voided.
ResumoPendencias ProcessarPendenciasNFCe(const AmbienteTransmissao &ambiente, const QString &motivoCancelamento);

// InutilizarLacunas: the numbers strictly between `de` and `ate` that no
// `nfce` row holds are voided, except one a sale drew in the last ten minutes.
void InutilizarLacunas(const AmbienteTransmissao &ambiente, int de, int ate, ResumoPendencias &resumo);

// One `nfce` row's pending state settled as ProcessarPendenciasNFCe does it;
// a row transmitted, voided, cancelled or archived is left alone.
void ProcessarPendencia(const AmbienteTransmissao &ambiente, int registro, const QString &motivoCancelamento,
                        ResumoPendencias &resumo);

// CarregarDocumentoNFCe: the XML kept for the `nfce` row `registro`: the
// authorised nfeProc when there is one, else the document as it was signed.
std::optional<QByteArray> CarregarDocumentoNFCe(const Banco &loja, ArquivosDados &arquivos, const QString &pastaDados,
                                                int registro, QString *erro = nullptr);

// The enviNFe batch of one document, answered at once (indSinc 1).
QByteArray envi_nfe(const QByteArray &nfe, qlonglong idLote);
// The status query of a document by its key.
QByteArray cons_sit_nfe(const QString &chave, int tpAmb);

} // namespace orvex
