/*
 * Implements the terminal's sale windows. Each command opens its dialog here with the Terminal,
 * the graphics output, the electronic-payment processor and m_janela as parent, and results go
 * back through ComandosVenda. The callback bundles, ExtrasDocumentos, ExtrasReceitas and
 * DialogosTerminal, let the payment, receipt and fiscal dialogs reach searches, e-mail, NF-e and
 * NFC-e issuing. The client for the maker's web services is built on first use and rebuilt when
 * its host changes. Commands this terminal lacks all show the same alert.
 */
#include "janelas_venda.h"

#include "entrada_item.h"
#include "frmfiscal.h"

#include "data/dm.h"
#include "data/relogio.h"
#include "print/terminal.h"
#include "cash/frmsuprimento.h"
#include "cash/frmresumo.h"
#include "cash/frmturnos.h"
#include "cash/movimentos_caixa.h"
#include "payments/frmpos.h"
#include "sale/fechamento.h"
#include "sale/frmdadosvenda.h"
#include "sale/frmdetalhes.h"
#include "sale/frmentrada.h"
#include "sale/frmfimg.h"
#include "sale/frmfimvenda.h"
#include "sale/frmpgtovale.h"
#include "sale/frmreceita.h"
#include "sale/frmtaxa.h"
#include "fiscal/frmcpfcupom.h"
#include "fiscal/frmemailnfce.h"
#include "fiscal/frmgerenciadornfce.h"
#include "ui/frmbuscacli.h"
#include "ui/frmbuscafunc.h"
#include "ui/frmbuscaforma.h"
#include "ui/frmbuscapgto.h"
#include "ui/frmbuscaserv.h"
#include "ui/frmselecionadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace orvex {

JanelasTerminal::JanelasTerminal(Terminal &terminal, ProcessarPagamentoEletronico &eletronico, LeDocumento documentos,
                                 HostServicos hostServicos)
    : m_terminal(terminal)
    , m_eletronico(eletronico)
    , m_documentos(std::move(documentos))
    , m_grafica(terminal.path(), terminal.dm().pastaTrabalho(), m_visualizacao, terminal.interacao())
    , m_hostServicos(std::move(hostServicos))
    , m_nfce(terminal, {.grafica = m_grafica,
                        .servicos = [this] { return servicos(); },
                        .documentoConsumidor = [this](const QString &atual) -> std::optional<QString> {
                            // Asks for the consumer's document, starting from the current one. Its
                            // client search reads each client's notes file through the document
                            // reader. A cancelled question gives nullopt.
                            const auto resposta = frmcpfcupom::pergunta(
                                m_terminal.interacao(), atual,
                                [this] {
                                    return frmbuscacli::escolhe(
                                        m_terminal, [this](int codigo) { return documento(arquivo_obscli(codigo)); }, 0, {},
                                        m_janela);
                                },
                                m_janela);
                            return resposta ? std::optional(resposta->documento) : std::nullopt;
                        }})
{
}

JanelasTerminal::~JanelasTerminal() = default;

ServicosFabricante *JanelasTerminal::servicos()
{
    // With no host getter or an empty host there are no web services, and callers get nullptr.
    const QString host = m_hostServicos ? m_hostServicos() : QString();
    if (host.isEmpty())
        return nullptr;
    // Rebuilt only when none exists yet or the host differs from the one it was built for;
    // otherwise the same instance is reused.
    if (!m_servicos || host != m_hostDosServicos) {
        m_servicos = std::make_unique<ServicosFabricante>(configServicos(m_terminal.path(), host), m_terminal.relogio());
        m_hostDosServicos = host;
    }
    return m_servicos.get();
}

namespace {

// Turns the staff search's record into a Usuario with code and name; a left search gives nullopt.
std::optional<Usuario> escolheFuncionario(const Banco &banco, QWidget *pai)
{
    const auto f = frmbuscafunc::escolhe(banco, pai);
    if (!f)
        return std::nullopt;
    return Usuario{f->value(QStringLiteral("codigo")).toInt(), f->value(QStringLiteral("nome")).toString()};
}

// The payment window's side dialogs, over the sale the commands run on.
class DialogosTerminal final : public DialogosFim
{
public:
    // The terminal comes from the commands, so these dialogs act on the terminal the sale runs on.
    DialogosTerminal(ComandosVenda &comandos, JanelasVenda &janelas, QWidget *pai)
        : m_comandos(comandos)
        , m_janelas(janelas)
        , m_terminal(comandos.terminal())
        , m_pai(pai)
    {
    }

    std::optional<QString> buscaForma() override
    {
        return frmbuscaforma::escolhe(m_terminal.dm().banco(), m_terminal.interacao(), {}, m_pai);
    }
    double encargos(double valor, double taxa) override
    {
        return frmtaxa::pergunta(valor, taxa, m_terminal.interacao(), m_pai);
    }
    std::optional<ValeCompras> pagamentoVale() override
    {
        return frmpgtovale::escolhe(m_terminal.dm().banco(), m_terminal.interacao(), m_pai);
    }
    void dadosVenda() override { m_janelas.dadosVenda(m_comandos); }
    std::optional<Descontos> descontos(double bruto, double percentual, double valor) override
    {
        return frmdetalhes::edita(bruto, percentual, valor, m_pai);
    }
    std::optional<QList<Parcela>> entrada(const PlanoParcelamento &plano, double valor) override
    {
        return frmentrada::parcela(m_terminal.dm().banco(), m_terminal.relogio(), plano, valor, m_terminal.configLoja().juro,
                                   m_pai);
    }
    std::optional<int> buscaPlano() override { return frmbuscapgto::escolhe(m_terminal.dm().banco(), m_pai); }
    QDate data(const QString &titulo, const QDate &semente) override
    {
        const QDate d = frmselecionadata::pergunta(titulo, semente, m_terminal.relogio(), m_pai);
        // The search's cancel value becomes a null QDate, which is how the payment window receives
        // a cancelled date.
        return d == frmselecionadata::cancelada ? QDate() : d;
    }
    // The customer changes through the commands, by the same path the main screen uses.
    bool selecionaCliente(const QString &texto) override { return m_comandos.selecionacliente(texto); }
    std::optional<Usuario> pesquisaFuncionario() override { return escolheFuncionario(m_terminal.dm().banco(), m_pai); }
    std::optional<LinhaPagamento> dadosCartao(const QString &forma, double valor) override
    {
        return frmpos::digita(m_terminal.dm().banco(), m_terminal.interacao(), forma, valor, m_pai);
    }

private:
    ComandosVenda &m_comandos;
    JanelasVenda &m_janelas;
    Terminal &m_terminal;
    QWidget *m_pai;
};

} // namespace

ExtrasDocumentos JanelasTerminal::extrasDocumentos()
{
    // A new bundle on each call. Its lambdas capture this, so they must not be called after this
    // object is gone.
    return {.grafica = &m_grafica,
            .termo = [this] { return documento(QStringLiteral("termo.txt")).value_or(QString()); },
            .programaNfe = [this](const QString &ini) { return abreProgramaNfe(ini); },
            .enviaEmail =
                [this](const EmailDocumento &d) {
                    // A generic message; a client code of 0 or less is sent as no client.
                    PedidoEmail pedido{PedidoEmail::Tipo::Generico, d.assunto, d.corpo, d.anexos,
                                       d.cliente > 0 ? std::optional(d.cliente) : std::nullopt, {}};
                    frmemailnfce janela(m_terminal, std::move(pedido), envio_da_loja(m_terminal), m_janela);
                    return janela.exec() == QDialog::Accepted;
                },
            .nfce = [this](qlonglong venda, bool vendaAntiga, bool abreGaveta) {
                return m_nfce.emite(venda, vendaAntiga, abreGaveta);
            },
            .emailNfce = [this](int registro) { return enviaEmail(email_nfce(m_terminal, registro)); },
            .emailNfe = [this](qlonglong venda) { return enviaEmail(email_nfe(m_terminal, venda)); },
            .gerenciadorNfce = [this] { gerenciadorNfce(); },
            .verReceita = m_turno ? std::function<void(qlonglong)>([this](qlonglong venda) {
                // Set only when a shift exists (m_turno); otherwise the function is empty. The
                // viewer gets receipt callbacks with no sale in progress.
                frmreceita::mostra(m_terminal, extrasReceitas(*m_turno, nullptr), venda, m_janela);
            })
                                  : std::function<void(qlonglong)>()};
}

ExtrasReceitas JanelasTerminal::extrasReceitas(const Turno &turno, VendaEmCurso *venda)
{
    // venda may be null, as when viewing receipts from the documents window.
    return {.turno = turno,
            .eletronico = m_eletronico,
            .venda = venda,
            .pesquisaCliente = [this](int atual) { return pesquisaCliente(atual); },
            .pesquisaFuncionario = [this] { return pesquisaFuncionario(); },
            // A past sale's documents: no payment panel.
            .documentos =
                [this](qlonglong numero, double) {
                    // The amount argument is ignored; no payment summary and false open the
                    // documents window without a payment panel.
                    frmfimvenda::mostra(m_terminal, extrasDocumentos(), numero, std::nullopt, false, m_janela);
                }};
}

bool JanelasTerminal::enviaEmail(const std::optional<PedidoEmail> &pedido)
{
    // No request means nothing to send: false, and no window opens.
    if (!pedido)
        return false;
    frmemailnfce janela(m_terminal, *pedido, envio_da_loja(m_terminal), m_janela);
    return janela.exec() == QDialog::Accepted;
}

void JanelasTerminal::gerenciadorNfce()
{
    abre_gerenciador_nfce(m_terminal, m_grafica, [this] { return servicos(); }, m_janela);
}

// The separate NF-e program is installed next to the terminal's.
bool JanelasTerminal::abreProgramaNfe(const QString &ini) const
{
    // The program is looked for in the application's own folder and must be executable.
    const QString programa = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orvex-nfe"));
    if (!QFileInfo(programa).isExecutable()) {
        m_terminal.interacao().alerta(QStringLiteral("O programa de NF-e não está instalado neste terminal !"), 0, programa);
        return false;
    }
    // Started detached, with the .ini as its only argument and the .ini's folder as working
    // directory, so it keeps running on its own.
    if (!QProcess::startDetached(programa, {ini}, QFileInfo(ini).absolutePath())) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível abrir o programa de NF-e !"), 0, programa);
        return false;
    }
    return true;
}

std::optional<QString> JanelasTerminal::documento(const QString &arquivo) const
{
    // Without a reader every document is absent.
    return m_documentos ? m_documentos(arquivo) : std::nullopt;
}

std::optional<int> JanelasTerminal::pesquisaCliente(int atual)
{
    const auto cliente =
        frmbuscacli::escolhe(m_terminal, [this](int codigo) { return documento(arquivo_obscli(codigo)); }, atual, {},
                             m_janela);
    if (!cliente)
        return std::nullopt;
    // Only the chosen client's code is returned to the caller.
    return cliente->value(QStringLiteral("codigo")).toInt();
}

void JanelasTerminal::aniversario(const AvisoAniversario &aviso)
{
    mostra_aniversario(aviso.codigo, aviso.nome, aviso.nascimento, aviso.texto, m_janela);
}

std::optional<Usuario> JanelasTerminal::pesquisaFuncionario()
{
    return escolheFuncionario(m_terminal.dm().banco(), m_janela);
}

void JanelasTerminal::fechamento(const PedidoFechamento &pedido, ComandosVenda &comandos)
{
    // The sale and the shift come from the commands, so the batch closing and the payment window
    // work on the same sale.
    const ExtrasComandos &c = comandos.extras();
    DialogosTerminal dialogos(comandos, *this, m_janela);
    // Lives on the stack and is passed by address: it exists only while frmfimg runs in this call.
    FechamentoEmLote fechamento(m_terminal, {.venda = c.venda, .turno = c.turno});
    // The documents window opens afterwards only when a sale was recorded and the operation type
    // closes a sale.
    const auto venda = frmfimg::executa(m_terminal,
                                        {.venda = c.venda,
                                         .dialogos = dialogos,
                                         .eletronico = m_eletronico,
                                         .fechamento = &fechamento},
                                        pedido, m_janela);
    // The documents of the sale just recorded.
    if (venda && fecha_venda(pedido.tipoOperacao))
        frmfimvenda::mostra(m_terminal, extrasDocumentos(), venda->numero,
                            frmfimvenda::ResumoPagamento{venda->total, venda->pagamentos, venda->troco}, true, m_janela);
}

void JanelasTerminal::dadosVenda(ComandosVenda &comandos)
{
    const Banco &loja = m_terminal.dm().banco();
    // The searches capture loja by reference; they run only while frmdadosvenda is open in this
    // call.
    ExtrasDadosVenda extras{
        .pesquisaCliente = [this](int atual) { return pesquisaCliente(atual); },
        .pesquisaVendedor = [this, &loja]() -> std::optional<int> {
            const auto f = escolheFuncionario(loja, m_janela);
            return f ? std::optional(f->codigo) : std::nullopt;
        },
        .pesquisaServico = [this, &loja]() -> std::optional<int> {
            const auto s = frmbuscaserv::escolhe(loja, m_terminal.dm().pastaTrabalho(), m_janela);
            return s ? std::optional(s->value(QStringLiteral("codigo")).toInt()) : std::nullopt;
        }};
    // A copy is edited, so a cancelled dialog leaves the sale untouched. Due dates are recomputed
    // only when the dialog was accepted and defineCabecalho took the header.
    CabecalhoVenda cabecalho = comandos.venda().cabecalho();
    if (frmdadosvenda::edita(m_terminal, extras, cabecalho, m_janela) && comandos.defineCabecalho(cabecalho))
        comandos.atualizaVencimentos();
}

void JanelasTerminal::receitas(ComandosVenda &comandos)
{
    const ExtrasComandos &c = comandos.extras();
    // Opened with 0 as the sale to stand on.
    frmbuscareceita::mostra(m_terminal, extrasReceitas(c.turno, &c.venda), 0, m_janela);
}

void JanelasTerminal::utilitarios(ComandosVenda &comandos)
{
    const ExtrasComandos &c = comandos.extras();
    // The lambdas capture c by reference; they are used only during frmfiscal::mostra below, while
    // c is alive.
    AcoesUtilitarios acoes{
        .resumoTurno =
            [this, &c] {
                // "F3 - Ver movimento": the browser on the movement's sale.
                const auto verVenda = [this, &c](int venda) {
                    frmbuscareceita::mostra(m_terminal, extrasReceitas(c.turno, &c.venda), venda, m_janela);
                };
                // The turn summary's movement view reopens the receipt browser on that movement's
                // sale.
                return abreResumoTurno(m_terminal, {.turnos = c.turnos, .turno = c.turno, .grafica = m_grafica, .verVenda = verVenda},
                                       m_janela);
            },
        .turnosFechados = [this] { frmturnos::mostra(m_terminal, m_grafica, m_janela); },
        .gerenciadorNfce = [this] { gerenciadorNfce(); },
        .administrativoTef = m_administrativoTef};
    // Closing the shift ends the program.
    if (frmfiscal::mostra(m_terminal, c.venda, std::move(acoes), m_janela) && m_janela)
        QTimer::singleShot(0, m_janela, &QWidget::close);
}

void JanelasTerminal::suprimento(ComandosVenda &comandos)
{
    const ExtrasComandos &c = comandos.extras();
    // The supply window's payment-method search uses the same search as the payment window.
    frmsuprimento::mostra(m_terminal, {.turnos = c.turnos, .turno = c.turno},
                          [this]() { return frmbuscaforma::escolhe(m_terminal.dm().banco(), m_terminal.interacao(), {}, m_janela); },
                          m_janela);
}

void JanelasTerminal::indisponivel()
{
    // One message serves every command this terminal does not offer.
    m_terminal.interacao().alerta(QStringLiteral("Operação ainda não disponível neste terminal."));
}

// Each of these commands, whatever its arguments, only shows the unavailable alert.
void JanelasTerminal::devolucao() { indisponivel(); }
void JanelasTerminal::balancaCheckout() { indisponivel(); }
void JanelasTerminal::orcamentos() { indisponivel(); }
void JanelasTerminal::preVendas() { indisponivel(); }
void JanelasTerminal::conferenciaPreVenda() { indisponivel(); }
void JanelasTerminal::convenio() { indisponivel(); }
void JanelasTerminal::recebimento(int) { indisponivel(); }
void JanelasTerminal::produtosVendidos(int, int) { indisponivel(); }
void JanelasTerminal::comprasLancadas() { indisponivel(); }
void JanelasTerminal::historicoProduto(int) { indisponivel(); }
void JanelasTerminal::historicoProdutoCliente(int, int, const QString &) { indisponivel(); }

} // namespace orvex
