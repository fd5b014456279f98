#pragma once

#include "contabilidade_nfce.h"
#include "frmemailnfce.h"
#include "transmissao_nfce.h"

#include <QSqlRecord>

#include <functional>
#include <optional>

namespace orvex {

class AutorizadorNfce;
class ImpressaoGrafica;
class ServicosFabricante;
class Terminal;

// Cancelling, voiding, deleting and archiving NFC-e in the manager.
inline constexpr int permissaoGerenciarNfce = 247;

// The document list's order ("Seq.natural", "Número", "Dt.Emissão").
enum class OrdemNfce { Natural = 0, Numero = 1, Emissao = 2 };

// The situation of an `nfce` row as the manager's grid writes it.
QString desc_status_transmissao(const QSqlRecord &nfce);

// What the manager lists for a filter.
struct ListaNfce {
    QList<QSqlRecord> documentos; // `nfce` rows and desc_status_transmissao
    double totalProdutos = 0;
    QList<TotalForma> formas;
};
std::optional<ListaNfce> lista_nfce(const Banco &loja, const FiltroNfce &filtro, OrdemNfce ordem, QString *erro = nullptr);
QList<QSqlRecord> itens_nfce(const Banco &loja, int registro);
QList<QSqlRecord> historico_nfce(const Banco &loja, int registro);

// The printed cancellation event of a document, from its procEventoNFe.
QStringList evento_cancelamento(const QByteArray &procEvento, int colunas);

// The e-mail of the NFC-e of `nfce` row `registro` (type 1): its DANFCe as
// "temp/<chave>-nfce.pdf" and its XML as "temp/<arquivo_XML_Enviado>" of the
// working folder, the consultation lines, the recipient's address proposed.
// Nothing when the document was not transmitted (the operator was told).
std::optional<PedidoEmail> email_nfce(Terminal &terminal, int registro);

// The NF-e the separate program issued for sale `venda`, kept as
// "nfe-<venda>.xml" in the data folder's "xml\nfe": its e-mail (type 2) with
// the file attached. Nothing when the sale has none.
std::optional<PedidoEmail> email_nfe(Terminal &terminal, qlonglong venda);

// What the manager needs besides the terminal; every question of a file or
// folder is a port, so tests answer them.
struct ExtrasGerenciadorNfce {
    ImpressaoGrafica &grafica;
    std::function<ServicosFabricante *()> servicos = {};
    // The e-mail window with the request; true when sent.
    std::function<bool(const PedidoEmail &)> enviaEmail = {};
    // A file name to save as (proposed name, filter such as "Arquivos XML|*.xml"); empty when left.
    std::function<QString(const QString &proposto, const QString &filtro)> salvarComo = {};
    // A folder; empty when left.
    std::function<QString()> escolhePasta = {};
    // The voiding dialog, with the voiding it runs.
    std::function<void(const std::function<bool(int, const QString &, QString *)> &)> anular = {};
};

// The NFC-e manager's operations on rows of `nfce`, each telling the operator
// its outcome through the terminal's dialogs. The window only picks the rows.
class GerenciadorNfce
{
public:
    GerenciadorNfce(Terminal &terminal, ExtrasGerenciadorNfce extras);

    bool reimprime(int registro);                     // "F5 - DANFCe"
    void consulta(int registro);                      // "F2 - Consultar"
    bool cancela(int registro);                       // "F6 - Cancelar"
    void processaPendencia(int registro);             // "Processar a pendência"
    // "Processar pendências": the gaps between the listed numbers voided,
    // then each listed row settled; `progresso` sees each document's number.
    ResumoPendencias processaPendencias(const QList<int> &registros, const std::function<void(int nNF)> &progresso = {});
    // "Consulta NFCe s/Prot." (`todas` false) and "Consultar tudo".
    void consultaLista(const QList<int> &registros, bool todas);
    bool exportaXml(int registro);                    // "F8 - Exportar XML"
    int exportaArquivos(const QList<int> &registros); // "F9 - Exportar arquivos"
    bool apaga(int registro);                         // "Apagar NFCe"
    bool arquiva(int registro);                       // "Arquivar/Desarquivar"
    void inutiliza();                                 // "Inutilizar numeração"
    bool enviaContabilidade(const FiltroNfce &filtro, const std::function<void(const QString &)> &titulo = {});
    bool emailDestinatario(int registro);             // "Email para Destinatário"

private:
    bool comAutorizador(const QString &espera, const std::function<void(const AutorizadorNfce &)> &operacao);
    bool permitido();
    std::optional<QSqlRecord> linha(int registro);

    Terminal &m_terminal;
    ExtrasGerenciadorNfce m_extras;
};

} // namespace orvex
