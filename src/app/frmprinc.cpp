/*
 * Runs the sale screen. The constructor builds the widgets and the sale objects without touching
 * the database: VendaEmCurso for the sale, EntradaItem for the typed line and ComandosVenda for
 * the commands. iniciar later runs the start-up checks and the first entry. Keys reach the screen
 * through eventFilter on the grid and the entry fields: teclaDeComando handles the function keys
 * first, then per-field handlers drive EntradaItem. Commands run through executa, which redraws
 * the sale with mostraVenda and the typed line with mostraLinha. Window activation re-reads the
 * settings and the sale through ativacao, and encerrar closes the window through the event loop.
 */
#include "frmprinc.h"

#include "cores.h"
#include "frmvendaserv.h"
#include "modelo_linhas.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/maquina.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/terminal.h"
#include "sale/fechamento.h"
#include "ui/campo_valor.h"
#include "ui/componentes.h"
#include "ui/layout_grade.h"
#include "ui/ordem_campos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Without product dialogs a search chooses nothing and a price check sells.
class SemSeletor final : public SeletorProdutos
{
public:
    std::optional<int> pesquisa(const FiltroProdutos *) override { return std::nullopt; }
    std::optional<int> similares(int) override { return std::nullopt; }
    bool consultaPreco(const LinhaEntrada &) override { return true; }
};

// A bold label. Callers set an object name only where the label must be found later.
QLabel *rotulo(const QString &texto)
{
    auto *l = new QLabel(texto);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A line edit with its object name set, so campo() can find it by that name. leitura makes it
// read-only.
QLineEdit *novoCampo(const char *nome, bool leitura = false)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    c->setReadOnly(leitura);
    return c;
}

} // namespace

frmprinc::frmprinc(Terminal &terminal, ExtrasTela extras, QWidget *parent)
    : QMainWindow(parent)
    , m_terminal(terminal)
    , m_extras(std::move(extras))
{
    // Nothing here touches the database: the start-up runs in iniciar().
    setObjectName(QStringLiteral("frmprinc"));
    setWindowTitle(QStringLiteral("Orvex"));
    // From here on, every QLocale made without arguments is Brazilian Portuguese, so number and
    // date text follows it.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_inicio = std::make_unique<InicioTerminal>(m_terminal, m_extras.turnos);
    if (m_extras.passos)
        m_inicio->defineOutrosPassos(m_extras.passos);
    // With no seletor given, a SemSeletor owned by m_semSeletor fills it. m_extras.seletor is then
    // never null for EntradaItem or for the "+" search in teclaNoProduto.
    if (!m_extras.seletor) {
        m_semSeletor = std::make_unique<SemSeletor>();
        m_extras.seletor = m_semSeletor.get();
    }
    // The order matters: EntradaItem holds references to the sale and the seletor, and
    // ComandosVenda to EntradaItem and the sale. Each is created after what it refers to.
    m_venda = std::make_unique<VendaEmCurso>(m_terminal);
    m_entrada = std::make_unique<EntradaItem>(m_terminal, *m_venda,
                                              ExtrasEntrada{.seletor = *m_extras.seletor, .turno = m_turno});
    // In the same way, a default JanelasVenda owned here fills janelas, so the F4 and F6 commands
    // always have an object to call.
    if (!m_extras.janelas) {
        m_semJanelas = std::make_unique<JanelasVenda>();
        m_extras.janelas = m_semJanelas.get();
    }
    m_comandos = std::make_unique<ComandosVenda>(m_terminal, ExtrasComandos{.entrada = *m_entrada,
                                                                            .venda = *m_venda,
                                                                            .estado = m_estado,
                                                                            .janelas = *m_extras.janelas,
                                                                            .turnos = m_extras.turnos,
                                                                            .turno = m_turno});
    montaTela();
    montaBarra();
    montaSituacao();
    // Up and Down walk the line's fields; Enter in each does its own work.
    new OrdemCampos(this, {m_edtref, m_edtserie, m_edtdescricao, m_edtqtde, m_edtvalor, m_edtdescontop}, {},
                    OrdemCampos::Teclas::Setas);
    // Every change of the sale in progress shows at once; showing writes nothing.
    connect(m_venda.get(), &VendaEmCurso::mudou, this, [this] {
        // Until iniciar finishes, m_entrou is false and changes are not drawn.
        if (m_entrou)
            mostraVenda();
    });
    // libera_memoria runs every 3 seconds for as long as the window lives.
    m_memoria = new QTimer(this);
    connect(m_memoria, &QTimer::timeout, this, [] { libera_memoria(); });
    m_memoria->start(3000);
}

frmprinc::~frmprinc() = default;

void frmprinc::montaTela()
{
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("fundo"));
    setCentralWidget(central);
    auto *layout = new QVBoxLayout(central);

    // Title band: the title, the header picture and the contingency panel.
    m_faixaTitulo = new QWidget;
    m_faixaTitulo->setAutoFillBackground(true);
    auto *faixa = new QHBoxLayout(m_faixaTitulo);
    m_titulo = new QLabel(QStringLiteral("Orvex e Vendas"));
    m_titulo->setObjectName(QStringLiteral("lbtitulo"));
    // Big enough for the NFC-e progress titles, small enough to leave the
    // lines of the sale their room.
    QFont ft = m_titulo->font();
    ft.setPointSize(14);
    ft.setBold(true);
    m_titulo->setFont(ft);
    m_cabecalhoImagem = new QLabel;
    // Hidden until verifica_contingencias finds pending documents. Only a click on it in
    // resolveContingencias hides it again.
    m_pnContingencias = new QPushButton(QStringLiteral("NFC-es em contingência - Clique aqui para resolver"));
    m_pnContingencias->setObjectName(QStringLiteral("pn_contingencias"));
    // Never takes the focus, so showing it does not pull the operator out of the field being typed
    // in.
    m_pnContingencias->setStyleSheet(QStringLiteral("background: red; color: white; font-weight: bold; padding: 6px;"));
    m_pnContingencias->setFocusPolicy(Qt::NoFocus);
    m_pnContingencias->hide();
    connect(m_pnContingencias, &QPushButton::clicked, this, &frmprinc::resolveContingencias);
    faixa->addWidget(m_cabecalhoImagem);
    faixa->addWidget(m_titulo, 1);
    faixa->addWidget(m_pnContingencias);
    layout->addWidget(m_faixaTitulo);

    // The lines of the sale, with the delivery panel at their left.
    auto *meio = new QHBoxLayout;
    m_pnentrega = new QWidget;
    m_pnentrega->setObjectName(QStringLiteral("pnentrega"));
    auto *entrega = new QVBoxLayout(m_pnentrega);
    auto *tituloEntrega = rotulo(QStringLiteral("Tele Entrega"));
    tituloEntrega->setStyleSheet(QStringLiteral("color: white; background: navy; padding: 8px;"));
    entrega->addWidget(tituloEntrega);
    entrega->addStretch();
    m_pnentrega->hide();
    m_grade = new QTableView;
    m_grade->setObjectName(QStringLiteral("dbgrid1"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_grade->setWordWrap(false);
    // The model belongs to the window, which gives it `this` as its parent.
    m_linhas = new ModeloLinhas(this);
    m_grade->setModel(m_linhas);
    dicaQuandoCortado(m_grade, ModeloLinhas::colunaDescricao);
    // A column the operator drags to another width stays so.
    connect(m_grade->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // m_ajustandoColunas is raised while this code resizes columns itself. So only a drag by
        // the operator sets m_colunasDoOperador, and from then on ajustaColunas leaves the widths
        // alone.
        if (!m_ajustandoColunas)
            m_colunasDoOperador = true;
    });
    // The filter on the grid takes its keys; the filter on its viewport sees the resizes that call
    // ajustaColunas.
    m_grade->installEventFilter(this);
    m_grade->viewport()->installEventFilter(this);
    connect(m_grade, &QTableView::doubleClicked, this, [this] { editaAtual(); });
    meio->addWidget(m_pnentrega);
    meio->addWidget(m_grade, 1);
    layout->addLayout(meio, 1);

    m_lbvendedor = rotulo(QString());
    m_lbvendedor->setObjectName(QStringLiteral("lbvendedor"));
    layout->addWidget(m_lbvendedor);

    // Entry fields of the line being typed.
    auto *entrada = new QGridLayout;
    m_edtref = novoCampo("edtref");
    // The serial field shares the product field's cell (row 1, column 0) and stays hidden until
    // mostraSerie swaps the two.
    m_edtserie = novoCampo("edt_serie");
    m_edtserie->hide();
    auto *btbusca = new QPushButton(QStringLiteral("..."));
    btbusca->setObjectName(QStringLiteral("btbusca"));
    btbusca->setFocusPolicy(Qt::NoFocus);
    m_edtdescricao = novoCampo("edtdescricao", true);
    auto *btserie = new QPushButton(QStringLiteral("Nº série"));
    btserie->setObjectName(QStringLiteral("btserie"));
    btserie->setToolTip(QStringLiteral("Habita a edição do nº de série"));
    btserie->setFocusPolicy(Qt::NoFocus);
    // Serial entry opens only once a product is loaded, that is, once a description is shown.
    connect(btserie, &QPushButton::clicked, this, [this] {
        if (!m_edtdescricao->text().isEmpty())
            mostraSerie(true);
    });
    m_btdescricao = new QPushButton(QStringLiteral("Alterar"));
    m_btdescricao->setObjectName(QStringLiteral("btdescricao"));
    m_btdescricao->setFocusPolicy(Qt::NoFocus);
    m_edtun = novoCampo("edtun", true);
    m_edtun->setFocusPolicy(Qt::NoFocus); // shown, never typed in
    m_edtqtde = new CampoValor(QStringLiteral("edtqtde"), 3);
    m_edtvalor = new CampoValor(QStringLiteral("edtvalor"), 3);
    m_lbdesconto = rotulo(QStringLiteral("Desconto %"));
    m_edtdescontop = new CampoValor(QStringLiteral("edtdescontop"));
    m_pnestoque = new QLabel;
    m_pnestoque->setObjectName(QStringLiteral("pnestoque"));
    // Both fields hold at most 60 characters; further typing is refused.
    m_edtref->setMaxLength(60);
    m_edtdescricao->setMaxLength(60);
    // The field being typed in stands out: window colour with the focus, grey without.
    for (QLineEdit *c : std::initializer_list<QLineEdit *>{m_edtref, m_edtserie, m_edtqtde, m_edtvalor, m_edtdescontop,
                                                         m_edtdescricao}) {
        c->installEventFilter(this);
        c->setStyleSheet(QStringLiteral("QLineEdit { background: #d4d0c8; } QLineEdit:focus { background: palette(base); }"));
    }
    connect(m_btdescricao, &QPushButton::clicked, this, &frmprinc::alteraDescricao);
    // The "..." button searches without selling. EntradaItem returns the field that takes the
    // focus, and the line is redrawn.
    connect(btbusca, &QPushButton::clicked, this, [this] {
        focaliza(m_entrada->pesquisaSemVender());
        mostraLinha();
    });
    m_lbproduto = rotulo(QStringLiteral("Produto"));
    m_lbdescricao = rotulo(QStringLiteral("Descrição do produto"));
    m_lbdescricao->setObjectName(QStringLiteral("lbdescricao"));
    entrada->addWidget(m_lbproduto, 0, 0);
    entrada->addWidget(m_lbdescricao, 0, 2);
    entrada->addWidget(rotulo(QStringLiteral("UN")), 0, 4);
    entrada->addWidget(m_edtref, 1, 0);
    entrada->addWidget(m_edtserie, 1, 0);
    entrada->addWidget(btbusca, 1, 1);
    entrada->addWidget(m_edtdescricao, 1, 2);
    auto *botoesDescricao = new QHBoxLayout;
    botoesDescricao->addWidget(m_btdescricao);
    botoesDescricao->addWidget(btserie);
    entrada->addLayout(botoesDescricao, 1, 3);
    entrada->addWidget(m_edtun, 1, 4);
    entrada->addWidget(rotulo(QStringLiteral("Quantidade")), 2, 0);
    entrada->addWidget(rotulo(QStringLiteral("Valor")), 2, 1, 1, 1);
    entrada->addWidget(m_lbdesconto, 2, 2);
    entrada->addWidget(m_edtqtde, 3, 0);
    entrada->addWidget(m_edtvalor, 3, 1);
    entrada->addWidget(m_edtdescontop, 3, 2);
    entrada->addWidget(m_pnestoque, 2, 3, 2, 2);
    entrada->setColumnStretch(2, 1);
    layout->addLayout(entrada);

    // Footer: the customer and the open amount of their titles over the
    // line's subtotal, and at the right the total to pay, large.
    auto *rodape = new QHBoxLayout;
    auto *cliente = new QHBoxLayout;
    auto *valores = new QHBoxLayout;
    m_edtnomecliente = novoCampo("edtnomecliente", true);
    m_edtvlcr = novoCampo("edtvlcr", true);
    m_edtvlcr->setAlignment(Qt::AlignRight);
    // Read-only and focused only by a click, yet filtered, so the function keys still work while
    // either field holds the focus.
    for (QLineEdit *c : {m_edtnomecliente, m_edtvlcr}) {
        c->installEventFilter(this);
        c->setFocusPolicy(Qt::ClickFocus);
    }
    auto *btcliente = novoBotao(QStringLiteral("F2 - Selecionar cliente"), "btcliente");
    connect(btcliente, &QPushButton::clicked, this, [this] { selecionaCliente(); });
    auto *btvencimentos = novoBotao(QStringLiteral("..."), "btvencimentos");
    btvencimentos->setToolTip(QStringLiteral("Acessar os vencimentos do cliente selecionado"));
    // Both customer buttons run through executa, so the sale and the line are redrawn after the
    // window they open.
    connect(btvencimentos, &QPushButton::clicked, this, [this] { executa([this] { m_comandos->recebimento(); }); });
    auto *btpagar = novoBotao(QStringLiteral("Pagar"), "btpagarcliente");
    btpagar->setToolTip(QStringLiteral("Realizar pagamento para o cliente"));
    connect(btpagar, &QPushButton::clicked, this, [this] { executa([this] { m_comandos->pagamentoCliente(); }); });
    cliente->addWidget(btcliente);
    cliente->addWidget(m_edtnomecliente, 1);
    valores->addWidget(rotulo(QStringLiteral("Vencimentos R$")));
    valores->addWidget(m_edtvlcr);
    valores->addWidget(btvencimentos);
    valores->addWidget(btpagar);
    m_edtsubtotal = novoCampo("edtsubtotal", true);
    m_edtpgto = novoCampo("edtpgto", true);
    // The amount to pay, read from a metre away.
    QFont fp = m_edtpgto->font();
    fp.setPointSize(32);
    fp.setBold(true);
    m_edtpgto->setFont(fp);
    m_edtpgto->setAlignment(Qt::AlignRight);
    // Wide enough for any sale's figures.
    const QString maior = QStringLiteral("999.999,99");
    // The width of "999.999,99" in the large font, plus 16 pixels.
    m_edtpgto->setMinimumWidth(QFontMetrics(fp).horizontalAdvance(maior) + 16);
    for (QLineEdit *c : {m_edtvlcr, m_edtsubtotal})
        c->setMinimumWidth(c->fontMetrics().horizontalAdvance(maior) + 16);
    m_edtsubtotal->setAlignment(Qt::AlignRight);
    m_edtpgto->setFocusPolicy(Qt::NoFocus);
    m_edtsubtotal->setFocusPolicy(Qt::NoFocus);
    valores->addStretch();
    valores->addWidget(rotulo(QStringLiteral("Subtotal R$")));
    valores->addWidget(m_edtsubtotal);
    auto *esquerda = new QVBoxLayout;
    esquerda->addLayout(cliente);
    esquerda->addLayout(valores);
    rodape->addLayout(esquerda, 1);
    rodape->addWidget(rotulo(QStringLiteral("Total R$")));
    rodape->addWidget(m_edtpgto);
    layout->addLayout(rodape);
    // The starting size. ocupaTela later fills the screen or maximizes the window.
    resize(1024, 768);
}

void frmprinc::aplicaCores()
{
    // Colours come from cores.xml in the current directory. Without the file nothing changes, and
    // a colour that is not valid leaves its part as it was.
    const QString arquivo = QDir::current().absoluteFilePath(QStringLiteral("cores.xml"));
    if (!QFile::exists(arquivo))
        return;
    const CoresTela cores = le_cores(arquivo);
    if (cores.letraTitulo.isValid()) {
        QPalette p = m_titulo->palette();
        p.setColor(QPalette::WindowText, cores.letraTitulo);
        m_titulo->setPalette(p);
    }
    if (cores.fundoTitulo.isValid()) {
        QPalette p = m_faixaTitulo->palette();
        p.setColor(QPalette::Window, cores.fundoTitulo);
        m_faixaTitulo->setPalette(p);
    }
}

void frmprinc::carregaFiguras()
{
    const QDir pasta = QDir::current();
    // The background picture is stretched over the central widget, which is selected by its
    // "fundo" object name. A missing picture is skipped.
    const QString fundo = pasta.absoluteFilePath(QStringLiteral("fundo.bmp"));
    if (QFile::exists(fundo))
        centralWidget()->setStyleSheet(QStringLiteral("#fundo { border-image: url(%1) 0 0 0 0 stretch stretch; }").arg(fundo));
    const QString cabecalho = pasta.absoluteFilePath(QStringLiteral("cabecalho.bmp"));
    if (QFile::exists(cabecalho))
        m_cabecalhoImagem->setPixmap(QPixmap(cabecalho));
}

void frmprinc::iniciar()
{
    // A call returns at once while a start-up is running or after one has succeeded.
    if (m_entrou || m_ativando)
        return;
    m_ativando = true;
    aplicaCores();
    m_estado.host_qesto_ws = m_inicio->lista_servicos();
    // A failed server check ends the program. Every exit path below clears m_ativando before
    // encerrar.
    if (!m_inicio->verificacoes_servidor()) {
        m_ativando = false;
        encerrar();
        return;
    }
    // The window shows only after the server checks pass.
    ocupaTela();
    carregaFiguras();
    m_edtdescricao->setReadOnly(true);
    m_btdescricao->setEnabled(false);

    // outraInstancia is optional. When it is given and answers true, the window is minimized,
    // beeps, gives the message and closes. m_entrou stays false, so closeEvent writes no log line
    // for this copy.
    if (m_extras.outraInstancia && m_extras.outraInstancia()) {
        showMinimized();
        m_terminal.interacao().bipe();
        m_terminal.interacao().mensagem(QStringLiteral("Processo já em execução !"));
        m_ativando = false;
        encerrar();
        return;
    }

    setWindowTitle(QStringLiteral("Orvex e vendas - v.") + versao_programa());
    // The stored sale is restored before the first entry, which receives it.
    m_venda->restaura();
    QString erro;
    // When erro stays empty, the start-up ends without an alert.
    if (!m_inicio->primeira_entrada(m_estado, m_turno, *m_venda, &erro)) {
        if (!erro.isEmpty())
            m_terminal.interacao().alerta(erro);
        m_ativando = false;
        encerrar();
        return;
    }
    // A sale recorded just before the terminal stopped is not sold twice.
    if (const auto gravada = m_venda->concluiGravada())
        m_terminal.interacao().alerta(QStringLiteral("A venda nº %1 já havia sido gravada.").arg(*gravada));
    else if (m_extras.passos)
        m_extras.passos->recuperaPagamentosPix();
    m_venda->defineCabecalho(m_venda->cabecalho());
    // m_entrou is set before ativacao, so from here on the mudou signal redraws the sale.
    // m_ativando is cleared so that ativacao can raise it itself.
    m_entrou = true;
    m_ativando = false;
    ativacao();
}

void frmprinc::changeEvent(QEvent *evento)
{
    QMainWindow::changeEvent(evento);
    // Returning from a dialog re-reads the settings and the sale in progress.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow() && m_entrou && !m_ativando && !m_encerrando)
        ativacao();
}

void frmprinc::ativacao()
{
    m_ativando = true;
    aplicaCores();
    // The settings are re-read before path is taken, so everything below uses the current values.
    m_terminal.releConfiguracoes();
    const ConfigTerminal &path = m_terminal.path();
    m_inicio->restaura_venda(*m_venda);
    m_comandos->atualizaVencimentos();
    // The title changes only to "PRÉ-VENDA"; nothing here sets it back when the option is off.
    if (m_estado.terminal_Operar_com_pre_venda)
        m_titulo->setText(QStringLiteral("Orvex - PRÉ-VENDA"));
    m_entrada->defineFormaOperacao(m_estado.formaoperacao);
    // The discount label and field show only with formaoperacao 0. In quick entry (1), mostraLinha
    // can show them while a discount applies.
    m_lbdesconto->setVisible(m_estado.formaoperacao == 0);
    m_edtdescontop->setVisible(m_estado.formaoperacao == 0);
    // The value field is editable only when OX_Editar_Valor_de_Venda is set.
    m_edtvalor->setReadOnly(!path.booleano(QStringLiteral("OX_Editar_Valor_de_Venda")));
    m_pnestoque->setVisible(path.booleano(QStringLiteral("OX_mostrar_custo_no_OX")));
    mostraVenda();
    m_edtref->setFocus();
    m_inicio->acerta_contadores();
    m_entrada->zeraValorCp();
    // The label is compared first, so an unchanged name leaves it alone.
    if (m_lbvendedor->text() != cabecalho().nomeVendedor)
        m_lbvendedor->setText(cabecalho().nomeVendedor);
    mostraSituacao();
    m_ativando = false;
}

void frmprinc::ocupaTela()
{
    const QScreen *tela = screen();
    // OX_Tela_Cheia covers the whole screen geometry. Otherwise the window is maximized within the
    // available area, which leaves the screen's task bars visible.
    if (m_terminal.path().booleano(QStringLiteral("OX_Tela_Cheia"))) {
        setGeometry(tela->geometry());
        showFullScreen();
    } else {
        setGeometry(tela->availableGeometry());
        showMaximized();
    }
}

void frmprinc::montaSituacao()
{
    auto *situacao = statusBar();
    situacao->setObjectName(QStringLiteral("situacao"));
    situacao->setSizeGripEnabled(false);
    // The label pointer is taken by reference, so each new label lands in the member passed in.
    // All four labels go to the permanent right-hand side of the status bar.
    auto novo = [situacao](QLabel *&rotulo, const char *nome) {
        rotulo = new QLabel;
        rotulo->setObjectName(QString::fromLatin1(nome));
        situacao->addPermanentWidget(rotulo);
    };
    novo(m_lboperador, "lboperador");
    novo(m_lbturno, "lbturno");
    novo(m_lbultimavenda, "lbultimavenda");
    novo(m_lbhora, "lbhora");
    m_relogioTela = new QTimer(this);
    connect(m_relogioTela, &QTimer::timeout, this, &frmprinc::mostraHora);
    // The clock label refreshes every second.
    m_relogioTela->start(1000);
}

void frmprinc::mostraHora()
{
    // The time comes from the terminal's relogio.
    m_lbhora->setText(m_terminal.relogio().agora().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
}

void frmprinc::mostraSituacao()
{
    const Sessao &s = m_terminal.sessao();
    m_lboperador->setText(QStringLiteral("Operador: %1 %2").arg(s.atendente).arg(s.nomeAtendente));
    // The turno shown is the one that primeira_entrada and the commands keep in m_turno.
    m_lbturno->setText(m_turno.aberto ? QStringLiteral("Turno: %1").arg(m_turno.numero) : QStringLiteral("Turno fechado"));
    const qlonglong ultima = ultima_venda(m_terminal.dm().banco(), m_terminal.nome());
    // A last sale number of 0 or less shows nothing.
    m_lbultimavenda->setText(ultima > 0 ? QStringLiteral("Última venda: %1").arg(ultima) : QString());
    mostraHora();
}

void frmprinc::ajustaColunas()
{
    // Runs only when no saved layout was loaded and the operator has not dragged a column.
    if (!m_layoutGrade || m_layoutGrade->carregado() || m_colunasDoOperador)
        return;
    m_ajustandoColunas = true;
    const QHeaderView *cabecalho = m_grade->horizontalHeader();
    int ocupada = 0;
    // Every column but the description is fitted to its contents. Only those below
    // colunasPrincipais count as taken width.
    for (int c = 0; c < cabecalho->count(); ++c) {
        if (c == ModeloLinhas::colunaDescricao)
            continue;
        m_grade->resizeColumnToContents(c);
        if (c < ModeloLinhas::colunasPrincipais)
            ocupada += m_grade->columnWidth(c);
    }
    // Never narrower than its heading.
    const int livre = m_grade->viewport()->width() - ocupada;
    m_grade->setColumnWidth(ModeloLinhas::colunaDescricao,
                            std::max(livre, cabecalho->sectionSizeHint(ModeloLinhas::colunaDescricao)));
    m_ajustandoColunas = false;
}

void frmprinc::mostraVenda()
{
    // Re-reading the lines keeps the columns as the operator arranged them.
    const QByteArray colunas = m_grade->horizontalHeader()->saveState();
    const int atual = m_grade->currentIndex().row();
    const int antes = m_linhas->rowCount();
    // The flag stays raised while the model reloads, so the resizes it causes do not count as the
    // operator's.
    m_ajustandoColunas = true;
    m_linhas->mostra(m_venda->linhas());
    // The first call attaches LayoutGrade with gridox.cnf from the current directory. Later calls
    // restore the header state saved above.
    if (!m_layoutGrade)
        m_layoutGrade = new LayoutGrade(m_grade, QDir::current().absoluteFilePath(QStringLiteral("gridox.cnf")));
    else
        m_grade->horizontalHeader()->restoreState(colunas);
    m_ajustandoColunas = false;
    ajustaColunas();
    // A new line is the one the operator looks for: selected and in view.
    if (const int total = m_linhas->rowCount(); total > 0) {
        // Example: 3 lines before and 4 now selects row 3, the new line. With 4 lines and current
        // row 5, the selection is clamped to row 3. With no current row (-1), row 0 is selected.
        const int linha = total > antes ? total - 1 : std::clamp(atual, 0, total - 1);
        m_grade->selectRow(linha);
        m_grade->scrollTo(m_linhas->index(linha, 0));
    }
    const CabecalhoVenda &c = cabecalho();
    m_edtnomecliente->setText(c.cliente ? c.nomeCliente : QString());
    // The name and the open amount show only while the sale has a customer.
    m_edtvlcr->setText(c.cliente ? valor_na_tela(m_comandos->vencimentos()) : QString());
    if (m_lbvendedor->text() != c.nomeVendedor)
        m_lbvendedor->setText(c.nomeVendedor);
    mostraEntrega();
    const double aPagar = m_venda->totais().aPagar();
    m_edtpgto->setText(valor_na_tela(aPagar));
    // A negative amount (more returned than bought) stands out.
    m_edtpgto->setStyleSheet(aPagar < 0 ? QStringLiteral("color: yellow; background: red;") : QString());
}

void frmprinc::mostraLinha()
{
    // Copies EntradaItem's line into the fields; nothing is written back here.
    const LinhaEntrada &l = m_entrada->linha();
    m_edtref->setText(l.ref);
    m_edtdescricao->setText(l.descricao);
    m_edtun->setText(l.un);
    m_edtqtde->defineValor(l.qtde);
    m_edtvalor->defineValor(l.valor);
    m_edtdescontop->defineValor(l.descontop);
    // Quick entry shows its discount only while one typed with "-" applies.
    if (m_entrada->formaoperacao() == 1) {
        m_lbdesconto->setVisible(l.descontop > 0);
        m_edtdescontop->setVisible(l.descontop > 0);
    }
    m_edtsubtotal->setText(valor_na_tela(l.total));
    // The stock text is filled always, but the panel is visible only under OX_mostrar_custo_no_OX.
    m_pnestoque->setText(QStringLiteral("Estoque: ") + formata_qtde(l.estoque).trimmed());
    m_btdescricao->setEnabled(!l.descricao.isEmpty());
    // Only hides the serial field. Showing it is left to the "Nº série" button.
    if (!l.serieVisivel && !m_edtserie->isHidden())
        mostraSerie(false);
    // The description stays read-only unless the line is marked as having a changed description.
    m_edtdescricao->setReadOnly(!l.descricaoAlterada);
    // In price check mode the description heading turns into a red notice.
    const bool consulta = m_entrada->consultaPreco();
    m_lbdescricao->setText(consulta ? QStringLiteral("CONSULTAR PREÇO DE PRODUTO") : QStringLiteral("Descrição do produto"));
    m_lbdescricao->setStyleSheet(consulta ? QStringLiteral("color: red;") : QString());
}

// What the operator typed in the line's fields, read into the line.
bool frmprinc::leCampos(bool zeroViraUm)
{
    // While the serial field is in use, its text reaches EntradaItem before the numbers. Every
    // call in this file passes false for zeroViraUm.
    if (m_entrada->linha().serieVisivel)
        m_entrada->defineSerie(true, m_edtserie->text());
    if (m_entrada->digita({.qtde = m_edtqtde->valor(), .valor = m_edtvalor->valor(), .descontop = m_edtdescontop->valor()},
                          zeroViraUm))
        return true;
    // Refused: the line as it was, the quantity to type again.
    mostraLinha();
    m_edtqtde->setFocus();
    m_edtqtde->selectAll();
    return false;
}

void frmprinc::focaliza(Foco foco)
{
    switch (foco) {
    case Foco::Produto:
        m_edtref->setFocus();
        break;
    case Foco::Quantidade:
        m_edtqtde->setFocus();
        break;
    case Foco::Valor:
        m_edtvalor->setFocus();
        break;
    case Foco::Desconto:
        (m_edtdescontop->isVisible() ? m_edtdescontop : m_edtref)->setFocus();
        break;
    case Foco::Descricao:
        m_edtdescricao->setFocus();
        break;
    case Foco::Grade:
        m_grade->setFocus();
        break;
    }
}

QLineEdit *frmprinc::campo(const char *nome) const
{
    // Looks a field up by its object name; null when none has it.
    return findChild<QLineEdit *>(QString::fromLatin1(nome));
}

// Returns true when the key was handled, and the filter then swallows it.
bool frmprinc::teclaNoProduto(QKeyEvent *tecla)
{
    const int k = tecla->key();
    const bool ctrl = tecla->modifiers() & Qt::ControlModifier;
    QString texto = m_edtref->text();
    // Ctrl+L clears the sale. The grid is redrawn only when limpa returns true; the line is
    // redrawn always.
    if (ctrl && k == Qt::Key_L) {
        if (m_entrada->limpa())
            mostraVenda();
        mostraLinha();
        m_edtref->setFocus();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // Ctrl+Enter is swallowed and does nothing. Plain Enter hands the typed text to
        // EntradaItem, which returns the next field.
        if (ctrl)
            return true;
        const Foco foco = m_entrada->enter(texto);
        mostraVenda();
        mostraLinha();
        focaliza(foco);
        return true;
    }
    // The field's own editing keys (Ctrl+A, Ctrl+C…) stay the field's.
    if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (k == Qt::Key_F10) {
        m_entrada->alternaConsultaPreco();
        mostraLinha();
        return true;
    }
    // Esc already went to the grid in teclaDeComando. The apostrophe is swallowed so it never
    // enters the field.
    if (k == Qt::Key_Escape || k == Qt::Key_Apostrophe)
        return true;
    const QString t = tecla->text();
    // "+" opens the search only in quick entry with something typed. Otherwise it falls through
    // and is typed like any character.
    if (t == u"+" && m_entrada->formaoperacao() == 1 && !texto.isEmpty()) {
        if (const auto escolhido = m_extras.seletor->pesquisa(nullptr))
            m_entrada->carrega(*escolhido, true);
        mostraVenda();
        mostraLinha();
        return true;
    }
    // *, -, = and / act as prefixes. When EntradaItem accepts one with the typed text, the field
    // is cleared for the next part; when it refuses, the character is typed.
    if (t.size() == 1 && QStringLiteral("*-=/").contains(t) && m_entrada->prefixo(t.at(0), texto)) {
        mostraLinha();
        m_edtref->clear();
        return true;
    }
    // A comma is typed as a dot.
    if (t == u",") {
        m_edtref->insert(QStringLiteral("."));
        return true;
    }
    // Letters are typed in upper case.
    if (!t.isEmpty() && t.at(0).isLetter()) {
        m_edtref->insert(t.toUpper());
        return true;
    }
    return false;
}

// Enter moves on, or saves the line from its last field; Esc goes to the
// grid. The fields themselves take only digits and the comma.
bool frmprinc::teclaNumerica(QLineEdit *campo, QKeyEvent *tecla)
{
    const int k = tecla->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        // A refused value stops here: leCampos has already put the focus back on the quantity.
        if (!leCampos(false))
            return true;
        // The path is quantity, then value, then discount, then save. With formaoperacao 1, the
        // value field saves at once, since that mode has no discount step.
        if (campo == m_edtqtde) {
            m_edtvalor->setFocus();
        } else if (campo == m_edtvalor && m_entrada->formaoperacao() != 1) {
            m_edtdescontop->setFocus();
        } else {
            if (m_entrada->salva()) {
                mostraVenda();
                mostraLinha();
                m_edtref->setFocus();
            } else {
                // A refused save returns to the value field.
                m_edtvalor->setFocus();
            }
        }
        return true;
    }
    if (k == Qt::Key_Escape) {
        m_grade->setFocus();
        return true;
    }
    return false;
}

bool frmprinc::teclaNaGrade(QKeyEvent *tecla)
{
    switch (tecla->key()) {
    // Esc and Insert both start a new product line and return to the product field.
    case Qt::Key_Escape:
    case Qt::Key_Insert:
        m_entrada->novoprod();
        mostraLinha();
        m_edtref->setFocus();
        return true;
    case Qt::Key_Delete: {
        // With no current row (-1), nothing is deleted. The grid is redrawn only when EntradaItem
        // removed the line, which it finds by id, not by row.
        const int linha = m_grade->currentIndex().row();
        if (linha >= 0 && m_entrada->apaga(m_linhas->linha(linha).id))
            mostraVenda();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In quick entry, Enter on the grid starts a new line; otherwise it loads the current line
        // for editing.
        if (m_entrada->formaoperacao() == 1) {
            m_entrada->novoprod();
            mostraLinha();
            m_edtref->setFocus();
        } else {
            editaAtual();
        }
        return true;
    default:
        return false;
    }
}

void frmprinc::editaAtual()
{
    const int linha = m_grade->currentIndex().row();
    if (linha < 0)
        return;
    // When EntradaItem refuses the line (empty optional), the fields stay as they were.
    if (const auto foco = m_entrada->edita(m_linhas->linha(linha).id)) {
        mostraLinha();
        focaliza(*foco);
    }
}

// The serial number takes the product field's place until the line is saved
// or a key is pressed in the discount field.
void frmprinc::mostraSerie(bool visivel)
{
    // EntradaItem learns of the change first, so leCampos passes the serial only while the serial
    // field is in use. Hiding the field also clears its text.
    m_entrada->defineSerie(visivel);
    if (!visivel)
        m_edtserie->clear();
    m_edtserie->setVisible(visivel);
    m_edtserie->setEnabled(visivel);
    m_edtref->setVisible(!visivel);
    m_lbproduto->setText(visivel ? QStringLiteral("Nº de série") : QStringLiteral("Produto"));
    if (visivel)
        m_edtserie->setFocus();
}

void frmprinc::alteraDescricao()
{
    // EntradaItem may refuse. Once the field is editable, leaving it sends the text to
    // confirmaDescricao in eventFilter.
    if (!m_entrada->liberaDescricao())
        return;
    m_edtdescricao->setReadOnly(false);
    m_edtdescricao->setFocus();
}

bool frmprinc::eventFilter(QObject *objeto, QEvent *evento)
{
    // A new size of the window, or a scroll bar coming or going.
    if (objeto == m_grade->viewport() && evento->type() == QEvent::Resize)
        ajustaColunas();
    if (evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        // Grid keys try the commands first, then the grid's own keys.
        if (objeto == m_grade)
            return teclaDeComando(tecla, Lugar::Grade) || teclaNaGrade(tecla);
        // In every other filtered widget, the product field counts as Produto and the rest as
        // Campo. That choice changes what F3, F4, F7, F8, F10, F12, PageDown and Esc do.
        if (teclaDeComando(tecla, objeto == m_edtref ? Lugar::Produto : Lugar::Campo))
            return true;
        // Up and Down move the focus before any field handler sees them.
        if (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down) {
            tecla->key() == Qt::Key_Up ? focusPreviousChild() : focusNextChild();
            return true;
        }
        if (objeto == m_edtref)
            return teclaNoProduto(tecla);
        // Enter in the serial field stores it and moves on to the quantity.
        if (objeto == m_edtserie && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            m_entrada->defineSerie(true, m_edtserie->text());
            m_edtqtde->setFocus();
            return true;
        }
        if (objeto == m_edtdescontop) {
            const bool tratada = teclaNumerica(m_edtdescontop, tecla);
            // Any key in the discount field, handled or not, puts the product field back in place
            // of the serial field.
            if (m_entrada->linha().serieVisivel || !m_edtserie->isHidden())
                mostraSerie(false);
            return tratada;
        }
        if (objeto == m_edtqtde || objeto == m_edtvalor)
            return teclaNumerica(static_cast<QLineEdit *>(objeto), tecla);
        if (objeto == m_edtdescricao && (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut && objeto == m_edtdescricao && m_entrada->linha().descricaoAlterada) {
        // Leaving a changed description lets EntradaItem confirm it, and the field then shows the
        // text EntradaItem kept.
        m_entrada->confirmaDescricao(m_edtdescricao->text());
        m_edtdescricao->setText(m_entrada->linha().descricao);
    } else if (evento->type() == QEvent::FocusOut && (objeto == m_edtqtde || objeto == m_edtvalor || objeto == m_edtdescontop) &&
               static_cast<QFocusEvent *>(evento)->reason() != Qt::ActiveWindowFocusReason &&
               static_cast<QFocusEvent *>(evento)->reason() != Qt::PopupFocusReason) {
        // An alert opened over the window is not the operator leaving the field.
        leCampos(false);
        // The subtotal follows what was read, even when the value was refused.
        m_edtsubtotal->setText(valor_na_tela(m_entrada->linha().total));
    } else if (evento->type() == QEvent::FocusIn && m_entrada->formaoperacao() == 1 &&
               (objeto == m_edtqtde || objeto == m_edtvalor || objeto == m_edtdescontop)) {
        // Quick entry never leaves the product field.
        QTimer::singleShot(0, m_edtref, qOverload<>(&QWidget::setFocus));
    }
    // Events not handled above go on to QMainWindow's filter.
    return QMainWindow::eventFilter(objeto, evento);
}

void frmprinc::montaBarra()
{
    auto *barra = new QToolBar(QStringLiteral("Comandos"));
    barra->setObjectName(QStringLiteral("barra"));
    barra->setMovable(false);
    barra->setFocusPolicy(Qt::NoFocus);
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, barra);
    // comando wraps a ComandosVenda method so it runs through executa, like the lambdas in the
    // table.
    auto comando = [this](void (ComandosVenda::*metodo)()) {
        return [this, metodo] { executa([this, metodo] { (m_comandos.get()->*metodo)(); }); };
    };
    // The commands of the counter sit on the bar; the others are grouped in
    // a few menus, so the bar fits a 1024-pixel screen. Each command keeps
    // its key wherever its button is.
    const char *const preVenda = "Pré-venda";
    const char *const devolucoes = "Devoluções";
    const char *const produto = "Produto";
    const char *const caixa = "Caixa e contas";
    const struct {
        // Entries without a group go on the bar itself, in table order.
        const char *grupo; // none: on the bar itself
        const char *texto;
        const char *dica;
        std::function<void()> acao;
    } botoes[] = {
        {nullptr, "Finalizar", "F5 - Finalizar operação", [this] { finaliza(); }},
        {nullptr, "Gaveta", "F3 -  Abrir gaveta", [this] { abreGaveta(); }},
        {nullptr, "Dados", "F6 - Acionar a tela de dados da venda", [this] { executa([this] { m_extras.janelas->dadosVenda(*m_comandos); }); }},
        {nullptr, "Vendedor", "F12 - Selecionar vendedor para a operação",
         [this] { executa([this] { m_comandos->escolheVendedor(); }); }},
        {nullptr, "Limpar", "CTRL+L - Cancelar a venda em andamento - Limpar a lista de produtos",
         [this] { executa([this] { m_entrada->limpa(); }); }},
        {nullptr, "Entrega", "Programar entrega", [this] { executa([this] { m_comandos->alternaEntrega(); }); }},
        {nullptr, "Utilitários", "F11 - Acionar a tela de utilitários adicionais", comando(&ComandosVenda::utilitarios)},
        {preVenda, "Orçamentos", "F7 - Acessar a tela de orçamentos arquivados - Carregar para efetuar a venda ou alterar",
         comando(&ComandosVenda::orcamentos)},
        {preVenda, "Pré-vendas", "F9 - Acessar a tela de pré vendas realizadas, que estejam aguardando a finalização",
         comando(&ComandosVenda::preVendas)},
        {preVenda, "Conferência", "F4 - Acionar a conferência de pré venda",
         [this] { executa([this] { m_extras.janelas->conferenciaPreVenda(); }); }},
        {preVenda, "Repetir", "Repete a última venda identificada",
         [this] { executa([this] { m_comandos->repeteVenda(m_edtref->text()); }); }},
        {produto, "Balança", "F8 - Acionar tela da balança de pesagem", [this] { balanca(); }},
        {produto, "Serviço", "Vender serviço", [this] { vendeServico(); }},
        {produto, "Histórico", "Ver histórico do produto", [this] { executa([this] { historico(false); }); }},
        {produto, "Hist. cliente", "Ver histórico do produto por cliente", [this] { executa([this] { historico(true); }); }},
        {devolucoes, "Troca", "Troca / Devolução",
         [this] {
             executa([this] { m_comandos->trocaDevolucao(m_entrada->linha().codigo, !m_edtref->text().isEmpty()); });
         }},
        {devolucoes, "Dev. compra", "Devolução de Compra (para fornecedor)", comando(&ComandosVenda::devolucaoCompra)},
        {caixa, "Caixa", "Registrar sangria, suprimento ou despesa", comando(&ComandosVenda::suprimento)},
        {caixa, "Receitas", "Receitas realizadas", comando(&ComandosVenda::receitas)},
        {caixa, "Convênio", "Controle de convênio", comando(&ComandosVenda::convenio)},
    };
    // A group's menu and tool button are made when its first entry appears, so each group gets one
    // button. The groups come in the order Pré-venda, Produto, Devoluções, Caixa e contas.
    QHash<QString, QMenu *> menus;
    for (const auto &b : botoes) {
        QAction *a = novaAcao(QString::fromUtf8(b.texto), QString::fromUtf8(b.dica), b.acao);
        if (!b.grupo) {
            barra->addAction(a);
            continue;
        }
        const QString grupo = QString::fromUtf8(b.grupo);
        QMenu *&menu = menus[grupo];
        if (!menu) {
            menu = new QMenu(grupo, this);
            menu->setToolTipsVisible(true);
            auto *botao = new QToolButton;
            botao->setObjectName(QStringLiteral("grupo ") + grupo);
            botao->setText(grupo);
            botao->setMenu(menu);
            botao->setPopupMode(QToolButton::InstantPopup);
            barra->addWidget(botao);
        }
        menu->addAction(a);
    }
    // Found by its tooltip, which must match the table's "Programar entrega" exactly.
    // mostraEntrega keeps its check mark in step with the sale header.
    m_acaoEntrega = acao(QStringLiteral("Programar entrega"));
    m_acaoEntrega->setCheckable(true);
    // No widget on the bar takes the focus, so a click leaves the operator in the field being
    // typed in.
    for (QWidget *w : barra->findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
}

QAction *frmprinc::novaAcao(const QString &texto, const QString &dica, std::function<void()> comando)
{
    // The action belongs to the window, so acao can find it among the window's children.
    auto *a = new QAction(texto, this);
    a->setToolTip(dica);
    connect(a, &QAction::triggered, this, std::move(comando));
    return a;
}

QAction *frmprinc::acao(const QString &dica) const
{
    // Returns the first action whose tooltip matches, or null when none does.
    for (QAction *a : findChildren<QAction *>())
        if (a->toolTip() == dica)
            return a;
    return nullptr;
}

void frmprinc::executa(const std::function<void()> &comando)
{
    // Each command ends with the sale and the line redrawn, so commands need not redraw anything
    // themselves.
    comando();
    mostraVenda();
    mostraLinha();
}

void frmprinc::selecionaCliente()
{
    executa([this] {
        // When a customer was chosen while a product was typed, the typed line gives way to a new
        // one. The focus returns to the product field either way.
        if (m_comandos->selecionacliente(m_edtref->text()) && !m_edtref->text().isEmpty())
            m_entrada->novoprod();
    });
    m_edtref->setFocus();
}

void frmprinc::finaliza()
{
    executa([this] { m_comandos->finaliza(m_edtref->text()); });
    // After finishing, the contingency panel and the status bar are refreshed, so a new pending
    // NFC-e or the new last sale number shows.
    verifica_contingencias();
    mostraSituacao();
}

void frmprinc::abreGaveta()
{
    executa([this] {
        // The status bar confirms an opened drawer for 5 seconds.
        if (m_comandos->abreGaveta())
            statusBar()->showMessage(QStringLiteral("Gaveta aberta"), 5000);
    });
}

void frmprinc::balanca(bool exigeModelo)
{
    executa([this, exigeModelo] {
        // When the scale reports success, a new line starts for the next product.
        if (m_comandos->balancaCheckout(exigeModelo))
            m_entrada->novoprod();
    });
    m_edtref->setFocus();
}

// The product of the history: the one being entered, unless the grid has the
// focus or nothing is loaded; then the grid's current line.
void frmprinc::historico(bool porCliente)
{
    // When neither case applies, historicoProduto gets 0.
    int produto = 0;
    if (!m_edtref->text().isEmpty() && m_entrada->linha().codigo > 0 && !m_grade->hasFocus()) {
        produto = m_entrada->linha().codigo;
    } else if (const int linha = m_grade->currentIndex().row(); linha >= 0) {
        produto = m_linhas->linha(linha).codigo;
    }
    m_comandos->historicoProduto(produto, porCliente);
}

void frmprinc::vendeServico()
{
    // Runs outside executa, so the sale and the line are redrawn here.
    frmvendaserv::vende(*m_comandos, m_terminal.dm().banco(), m_terminal.dm().pastaTrabalho(),
                        Usuario{cabecalho().vendedor, cabecalho().nomeVendedor}, this);
    mostraVenda();
    mostraLinha();
}

void frmprinc::mostraEntrega()
{
    // The action is checked only when montaBarra found it.
    m_pnentrega->setVisible(cabecalho().teleEntrega);
    if (m_acaoEntrega)
        m_acaoEntrega->setChecked(cabecalho().teleEntrega);
}

bool frmprinc::teclaDeComando(QKeyEvent *tecla, Lugar lugar)
{
    // Ctrl and Alt combinations are never commands here. Ctrl+L, Ctrl+Enter and the fields'
    // editing keys are left to the other handlers.
    if (tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool produto = lugar == Lugar::Produto;
    switch (tecla->key()) {
    case Qt::Key_F2:
        selecionaCliente();
        return true;
    case Qt::Key_F3:
        // F3 does nothing on the grid, opens the cash drawer in the product field and weighs with
        // a required model in the other fields.
        if (lugar == Lugar::Grade)
            return false;
        if (produto)
            abreGaveta();
        else
            balanca(true);
        return true;
    case Qt::Key_F4:
        if (!produto)
            return false;
        executa([this] { m_extras.janelas->conferenciaPreVenda(); });
        return true;
    case Qt::Key_F5:
        finaliza();
        return true;
    case Qt::Key_F6:
        executa([this] { m_extras.janelas->dadosVenda(*m_comandos); });
        return true;
    case Qt::Key_F7:
        if (!produto)
            return false;
        executa([this] { m_comandos->orcamentos(); });
        return true;
    case Qt::Key_F8:
        // F8 weighs in the product field and opens the quotes everywhere else.
        if (produto)
            balanca();
        else
            executa([this] { m_comandos->orcamentos(); });
        return true;
    case Qt::Key_F9:
        executa([this] { m_comandos->preVendas(); });
        return true;
    case Qt::Key_F10:
        return !produto; // the product field's F10 is the price check
    case Qt::Key_F11:
        executa([this] { m_comandos->utilitarios(); });
        return true;
    case Qt::Key_F12:
        // F12 does nothing in the value fields, chooses the seller in the product field and
        // repeats a sale on the grid.
        if (lugar == Lugar::Campo)
            return false;
        if (produto)
            executa([this] { m_comandos->escolheVendedor(); });
        else
            executa([this] { m_comandos->repeteVenda(m_edtref->text()); });
        return true;
    case Qt::Key_PageDown:
        // PageDown opens the agreement control only from the value and customer fields.
        if (lugar != Lugar::Campo)
            return false;
        executa([this] { m_comandos->convenio(); });
        return true;
    case Qt::Key_Escape:
        // Esc moves from the product field to the grid. Elsewhere it is left to the field
        // handlers.
        if (!produto)
            return false;
        m_grade->setFocus();
        return true;
    default:
        return false;
    }
}

bool frmprinc::painelContingenciaVisivel() const
{
    return !m_pnContingencias->isHidden();
}

// The panel's click: the pending documents settled, the panel back only if some remain.
void frmprinc::resolveContingencias()
{
    // Hidden first, so the panel reappears only when verifica_contingencias still finds pending
    // documents after they are processed.
    m_pnContingencias->hide();
    if (m_extras.passos)
        m_extras.passos->processaPendenciasNfce();
    verifica_contingencias();
}

void frmprinc::verifica_contingencias()
{
    // Only ever shows the panel. Hiding it happens in resolveContingencias, so it stays up until
    // clicked.
    if (ha_contingencia_pendente(m_terminal.dm().banco(), m_terminal.relogio()))
        m_pnContingencias->show();
}

void frmprinc::encerrar()
{
    // The end comes when control is back in the event loop, as a close.
    m_encerrando = true;
    QTimer::singleShot(0, this, &QWidget::close);
}

void frmprinc::closeEvent(QCloseEvent *evento)
{
    // Only a session that started logs its end: a copy refused at start-up
    // must leave the running terminal's log alone.
    if (m_entrou)
        m_terminal.log().grava_log(QStringLiteral("ENCERRADA A EXECUÇÃO DO MÓDULO"));
    // Set again for closes that did not come through encerrar, such as the window's own close
    // button.
    m_encerrando = true;
    evento->accept();
}

} // namespace orvex
