/*
 * After a sale, shows the sale number and an optional payment summary, plus one button per
 * document. Each button wraps a function run on the DocumentosVenda. Buttons the terminal's extras
 * cannot serve are left out, and lettered captions map their letter key to the button. produz runs
 * one document at a time under m_processando, which also blocks keys and Esc. When the window is
 * shown right after a sale, showEvent schedules the automatic receipt and NFC-e once. emiteNfce
 * records a successful emission and disables the "N" button.
 */
#include "frmfimvenda.h"

#include "print/terminal.h"

#include "frmendentrega.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "print/impressao.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

namespace {

// The address dialog opens over the documents window unless the caller brings its own.
ExtrasDocumentos comEditor(ExtrasDocumentos extras, QWidget *janela)
{
    // Only an empty callback is replaced; the lambda captures the window, so the address dialog
    // has it as parent.
    if (!extras.editaEndereco)
        extras.editaEndereco = [janela](const QStringList &atual) { return edita_endereco_entrega(atual, janela); };
    return extras;
}

} // namespace

frmfimvenda::frmfimvenda(Terminal &terminal, ExtrasDocumentos extras, qlonglong venda,
                         std::optional<ResumoPagamento> pagamento, bool operandoVenda, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_documentos(terminal, comEditor(std::move(extras), this), venda)
    , m_operandoVenda(operandoVenda)
{
    // The drawer opens while the window is being built, and only when a sale is being operated.
    if (operandoVenda)
        m_documentos.abreGavetaComOPrimeiro();
    setObjectName(QStringLiteral("frmfimvenda"));
    setWindowTitle(QStringLiteral("Venda finalizada"));
    auto *layout = new QVBoxLayout(this);
    m_titulo = novoTitulo(QStringLiteral("RECEITA REALIZADA"));
    m_titulo->setObjectName(QStringLiteral("lbtitulo"));
    layout->addWidget(m_titulo);
    layout->addWidget(new QLabel(QStringLiteral("Receita Nro. ") + zeros_esquerda(venda, 6)));
    if (pagamento) {
        auto *painel = new QGridLayout;
        const std::pair<const char *, double> valores[] = {{"Valor total da venda R$", pagamento->total},
                                                           {"Pagamentos R$", pagamento->pagamentos},
                                                           {"Troco R$", pagamento->troco}};
        int i = 0;
        for (const auto &[rotulo, valor] : valores) {
            painel->addWidget(new QLabel(QString::fromUtf8(rotulo)), i, 0);
            auto *campo = new QLabel(formata_valor(valor).trimmed());
            campo->setAlignment(Qt::AlignRight);
            QFont f = campo->font();
            f.setPointSize(16);
            f.setBold(true);
            campo->setFont(f);
            painel->addWidget(campo, i++, 1);
        }
        layout->addLayout(painel);
    }
    // Each document's key is the letter its caption begins with ("E - …").
    using Documento = std::function<bool(DocumentosVenda &)>;
    // texto turns a member-function document into a Documento, and grafico binds a graphic model
    // into one, so the table can mix both kinds.
    const auto texto = [](bool (DocumentosVenda::*documento)()) {
        return Documento([documento](DocumentosVenda &d) { return (d.*documento)(); });
    };
    const auto grafico = [](ComprovanteGrafico modelo) {
        return Documento([modelo](DocumentosVenda &d) { return d.grafico(modelo); });
    };
    using enum ComprovanteGrafico;
    // The fourth caption has no letter prefix, so it gets a button but no key.
    const std::pair<const char *, Documento> documentos[] = {
        {"A - Comprovante gráfico padrão", grafico(Padrao)},
        {"B - Comprovante gráfico simplificado", grafico(Simplificado)},
        {"C - Comprovante Gráfico com canhoto", grafico(Canhoto)},
        {"Comprovante com canhoto - letra maior", grafico(CanhotoLetraMaior)},
        {"D - NF-e - Nota Fiscal Eletrônica", texto(&DocumentosVenda::notaFiscal)},
        {"E - Comprovante 80mm Texto", texto(&DocumentosVenda::comprovante)},
        {"F - Comprovante com composição", grafico(Composicao)},
        {"G - Recibo de devolução grafico", grafico(Devolucao)},
        {"H - Recibo de devolução 80mm", texto(&DocumentosVenda::devolucao)},
        {"J - Guia de entrega 80mm", texto(&DocumentosVenda::guia)},
        {"K - Vale compras 80mm", texto(&DocumentosVenda::vale)},
        {"L - Vale compras gráfico", grafico(Vale)},
        {"M - Enviar Email da NFe", texto(&DocumentosVenda::emailNfe)},
        {"N - NFC-e - Nota a consumidor", [this](DocumentosVenda &) { return emiteNfce(false); }},
        {"O - Guia de Entrega gráfico", grafico(GuiaEntrega)},
        {"P - Editar endereço de entrega", texto(&DocumentosVenda::editaEnderecoEntrega)},
        {"Q - Ticket retirada", texto(&DocumentosVenda::ticket)},
        {"R - Comprovante 80mm - s/Desconto", texto(&DocumentosVenda::semDesconto)},
        {"S - Carnê de pagamento", texto(&DocumentosVenda::carne)},
        {"T - Comprovante de pagamento", texto(&DocumentosVenda::pagamentos)},
        {"U - Enviar Email NFCe", texto(&DocumentosVenda::emailNfce)},
        {"X - Enviar email da venda", texto(&DocumentosVenda::email)},
        {"Z - Ver Receita", [](DocumentosVenda &d) {
             d.extras().verReceita(d.numero());
             return true;
         }}};
    auto *grade = new QGridLayout;
    int n = 0;
    for (const auto &[caption, documento] : documentos) {
        // E-mail and the NFC-e only where the terminal can do them.
        const ExtrasDocumentos &e = m_documentos.extras();
        // The first character decides which extras a button needs; a missing callback leaves that
        // button out, and with it its key.
        if ((caption[0] == 'X' && !e.enviaEmail) || (caption[0] == 'N' && !e.nfce) || (caption[0] == 'U' && !e.emailNfce) ||
            (caption[0] == 'M' && !e.emailNfe) || (caption[0] == 'Z' && !e.verReceita))
            continue;
        const QString rotulo = QString::fromUtf8(caption);
        auto *botao = novoBotao(rotulo);
        botao->setToolTip(rotulo);
        // The NF-e hand-off, the e-mails, the address and the sale on screen print nothing
        // (the NFC-e shows its own progress).
        const bool imprime = rotulo.mid(1, 3) != u" - " || !QStringLiteral("DMNPUXZ").contains(rotulo.at(0));
        connect(botao, &QPushButton::clicked, this, [this, documento = documento, imprime] { produz(documento, imprime); });
        if (rotulo.mid(1, 3) == u" - ")
            m_botoes.insert(Qt::Key_A + (rotulo.at(0).unicode() - u'A'), botao);
        // Kept so emiteNfce can disable the button; it stays null when the NFC-e button is left
        // out.
        if (caption[0] == 'N')
            m_nfce = botao;
        grade->addWidget(botao, n / 2, n % 2);
        ++n;
    }
    // Only by the button: freeing the NFC-e number is never a slip of the keyboard.
    auto *reseta = novoBotao(QStringLiteral("Resetar NFC-e"), "btresetanfce");
    connect(reseta, &QPushButton::clicked, this, [this] { m_documentos.resetaNfce(); });
    grade->addWidget(reseta, n / 2, n % 2);
    ++n;
    // The manager button appears only when the extras provide that callback.
    if (m_documentos.extras().gerenciadorNfce) {
        auto *gerenciador = novoBotao(QStringLiteral("Gerenciador de NFCe"), "btgerenciadornfce");
        connect(gerenciador, &QPushButton::clicked, this, [this] { m_documentos.extras().gerenciadorNfce(); });
        grade->addWidget(gerenciador, n / 2, n % 2);
    }
    layout->addLayout(grade);
    m_situacao = new QLabel;
    m_situacao->setObjectName(QStringLiteral("lbsituacao"));
    layout->addWidget(m_situacao);
    m_fim = novoBotao(QStringLiteral("ENTER / ESC - FIM"), "btfim");
    connect(m_fim, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(m_fim);
    m_fim->setFocus();
}

void frmfimvenda::mostra(Terminal &terminal, ExtrasDocumentos extras, qlonglong venda,
                         std::optional<ResumoPagamento> pagamento, bool operandoVenda, QWidget *pai)
{
    // A stack dialog: exec blocks until it closes.
    frmfimvenda janela(terminal, std::move(extras), venda, pagamento, operandoVenda, pai);
    janela.exec();
}

void frmfimvenda::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Right after a sale: the receipt the terminal always prints, once.
    if (!m_operandoVenda || m_imprimiu)
        return;
    m_imprimiu = true;
    const bool comprovante = m_terminal.path().booleano(QStringLiteral("OX_Imprimir_Cupom_Automatico"));
    const bool nfce = m_documentos.extras().nfce && m_terminal.path().booleano(QStringLiteral("OX_Emitir_NFCe_Automatico"));
    // Posting to the event loop lets the window appear first. m_processando stays set through both
    // steps, so keys and Esc wait.
    if (comprovante || nfce)
        QTimer::singleShot(0, this, [this, comprovante, nfce] {
            m_processando = true;
            // The printing sign appears only when comprovante reports success.
            if (comprovante && m_documentos.comprovante())
                imprimindo();
            if (nfce)
                emiteNfce(false);
            m_processando = false;
        });
}

bool frmfimvenda::emiteNfce(bool vendaAntiga)
{
    // A second attempt only alerts and returns false.
    if (m_nfceEmitida) {
        m_terminal.interacao().alerta(QStringLiteral("A NFCe deste movimento já foi emitida !"));
        return false;
    }
    if (m_nfce)
        m_nfce->setEnabled(false);
    // The title turns red while the NFC-e is processed, then returns to normal.
    m_titulo->setText(QStringLiteral("Processando NFCe..."));
    m_titulo->setStyleSheet(QStringLiteral("color: red;"));
    const DesfechoNfce desfecho = m_documentos.nfce(vendaAntiga);
    m_titulo->setText(QStringLiteral("RECEITA REALIZADA"));
    m_titulo->setStyleSheet(QString());
    // A failed emission leaves "N" usable.
    m_nfceEmitida = desfecho != DesfechoNfce::NaoEmitida;
    if (m_nfce)
        m_nfce->setEnabled(!m_nfceEmitida);
    return m_nfceEmitida;
}

// A short sign that the document left for the printer.
void frmfimvenda::imprimindo()
{
    m_situacao->setText(QStringLiteral("Imprimindo…"));
    // The sign clears after five seconds; the timer is tied to the label, so it dies with it.
    QTimer::singleShot(5000, m_situacao, &QLabel::clear);
}

void frmfimvenda::produz(const std::function<bool(DocumentosVenda &)> &documento, bool imprime)
{
    // Ignores a second document while one runs; the close button is disabled for that time.
    if (m_processando)
        return;
    m_processando = true;
    m_fim->setEnabled(false);
    if (documento(m_documentos) && imprime)
        imprimindo();
    m_fim->setEnabled(true);
    m_processando = false;
    // With this setting on, the window closes after any document, whatever its result.
    if (m_terminal.path().booleano(QStringLiteral("OX_Fechar_Tela_Documentos")))
        accept();
}

void frmfimvenda::reject()
{
    // Esc or closing the window is ignored while a document runs.
    if (!m_processando)
        QDialog::reject();
}

void frmfimvenda::keyPressEvent(QKeyEvent *evento)
{
    if (m_processando) {
        m_terminal.interacao().mensagem(
            QStringLiteral("Tenha paciência. Sua solicitação está sendo processada !"));
        return;
    }
    // "N" answers even when its button is spent; "I" has no button and closes the window after.
    if (evento->key() == Qt::Key_N && m_nfce) {
        produz([this](DocumentosVenda &) { return emiteNfce(false); }, false);
        return;
    }
    // "I" emits the NFC-e for an earlier sale and closes the window only when it was emitted.
    if (evento->key() == Qt::Key_I && m_documentos.extras().nfce) {
        if (!m_processando) {
            m_processando = true;
            const bool emitida = emiteNfce(true);
            m_processando = false;
            if (emitida)
                accept();
        }
        return;
    }
    // Only lettered buttons that were created are in the map, so letters of left-out documents do
    // nothing.
    if (QPushButton *botao = m_botoes.value(evento->key())) {
        botao->click();
        return;
    }
    switch (evento->key()) {
    // Enter, Return and Esc all accept; none of them goes through reject.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        accept();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

} // namespace orvex
