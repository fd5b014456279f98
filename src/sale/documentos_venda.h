#pragma once

#include "comprovantes_venda.h"
#include "relatorios_venda.h"

#include <functional>

namespace orvex {

class ImpressaoGrafica;
class Terminal;

// A document sent by e-mail, as the e-mail window takes it.
struct EmailDocumento {
    QString assunto;
    QStringList corpo;
    QStringList anexos; // files
    int cliente = 0;    // whose address is proposed
};

// How the sale's NFC-e ended at the documents window.
enum class DesfechoNfce {
    NaoEmitida, // refused, failed or left: "N" stays usable
    Emitida,    // authorised or issued offline, and printed
    Reimpressa, // it already existed and was printed again
};

// What the documents of a stored sale need besides the terminal.
struct ExtrasDocumentos {
    ImpressaoGrafica *grafica = nullptr; // none: the graphic documents cannot be printed
    // The text of "termo.txt" of the data folder's "documentos" (empty when none).
    std::function<QString()> termo = {};
    // Starts the separate NF-e program with its hand-off file; false when it could not be started.
    std::function<bool(const QString &arquivoIni)> programaNfe = {};
    // The operator corrects the delivery address (address, district, city, note); nothing when left.
    std::function<std::optional<QStringList>(const QStringList &atual)> editaEndereco = {};
    // The e-mail window; none: the terminal sends no e-mail.
    std::function<bool(const EmailDocumento &)> enviaEmail = {};
    // The sale's NFC-e: emitted, or printed again when it exists; `vendaAntiga`
    // for an older sale ("I"), whose lines are then marked; `abreGaveta` kicks
    // the drawer with the DANFCe. None: this terminal issues no NFC-e here.
    std::function<DesfechoNfce(qlonglong venda, bool vendaAntiga, bool abreGaveta)> nfce = {};
    // "U": the NFC-e of `nfce` row `registro` (its DANFCe and XML) through the
    // e-mail window; "M": the sale's NF-e, when the separate program left one.
    // None: this terminal sends neither.
    std::function<bool(int registro)> emailNfce = {};
    std::function<bool(qlonglong venda)> emailNfe = {};
    // The NFC-e manager; none: not from this window.
    std::function<void()> gerenciadorNfce = {};
    // "Receita realizada" on the sale; none: not offered.
    std::function<void(qlonglong venda)> verReceita = {};
};

// The documents of one stored sale, each read again from the shop's tables
// when asked for. Each says whether it printed; a sale without what a
// document shows is told to the operator and nothing is printed.
class DocumentosVenda
{
public:
    DocumentosVenda(Terminal &terminal, ExtrasDocumentos extras, qlonglong venda);

    bool comprovante();  // "E - Comprovante 80mm Texto", twice when a payment asks for it
    bool semDesconto();  // "R - Comprovante 80mm - s/Desconto"
    bool carne();        // "S - Carnê de pagamento"
    bool vale();         // "K - Vale compras 80mm"
    bool ticket();       // "Q - Ticket retirada"
    bool guia();         // "J - Guia de entrega 80mm"
    bool devolucao();    // "H - Recibo de devolução 80mm"
    bool pagamentos();   // "T - Comprovante de pagamento"
    // The graphic documents, on screen or on the page printer; "logo.bmp" of the working folder heads them.
    bool grafico(ComprovanteGrafico modelo);
    // "X - Enviar email da venda": the standard graphic receipt as "PD-<sale>.pdf"
    // in the shop's PDF folder, handed to the e-mail window.
    bool email();
    // "D - NF-e": the hand-off file "nfe_cupom.ini" in the working folder, then the NF-e program.
    bool notaFiscal();
    // "P - Editar endereço de entrega": the stored delivery address, corrected.
    bool editaEnderecoEntrega();
    // "N - NFC-e - Nota a consumidor" ("I" for an older sale). The first
    // document after a sale that took cash opens the drawer with it.
    DesfechoNfce nfce(bool vendaAntiga);
    // "U - Enviar Email NFCe": only for a sale whose NFC-e was transmitted.
    bool emailNfce();
    // "M - Enviar Email da NFe".
    bool emailNfe();
    // Frees the sale's NFC-e number (permission 246, confirmed).
    bool resetaNfce();
    // Right after the sale: the next document printed opens the drawer, once,
    // when the sale took cash.
    void abreGavetaComOPrimeiro();

    const ExtrasDocumentos &extras() const { return m_extras; }
    qlonglong numero() const { return m_venda; }

private:
    using Texto = std::function<bool(const VendaGravada &, const ModeloImpressora &, const OpcoesComprovante &)>;
    std::optional<VendaGravada> venda();
    std::unique_ptr<DocumentoGrafico> documentoGrafico(ComprovanteGrafico modelo, const VendaGravada &venda,
                                                       DadosLoja *dadosLoja = nullptr);
    // Reads the sale and the terminal's choices, then runs the document.
    bool imprime(const Texto &documento);
    bool imprimeLinhas(const VendaGravada &venda, const QStringList &linhas, const QString &falta);
    bool imprimeTexto(const VendaGravada &venda, const QStringList &linhas, bool cabecalho);

    Terminal &m_terminal;
    ExtrasDocumentos m_extras;
    qlonglong m_venda;
    bool m_gavetaPendente = false;
};

} // namespace orvex
