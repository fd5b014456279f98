#include "frmprinc.h"

#include "cores.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/maquina.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "ui/layout_grade.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

namespace {

QLabel *rotulo(const QString &texto)
{
    auto *l = new QLabel(texto);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLineEdit *campo(const char *nome, bool leitura = false)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    c->setReadOnly(leitura);
    return c;
}

} // namespace

frmprinc::frmprinc(ContextoTerminal contexto, QWidget *parent)
    : QMainWindow(parent)
    , m_ctx(std::move(contexto))
{
    // Nothing here touches the database: the start-up runs in iniciar().
    setObjectName(QStringLiteral("frmprinc"));
    setWindowTitle(QStringLiteral("Orvex"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_inicio = std::make_unique<InicioTerminal>(m_ctx.dm, m_ctx.interacao, m_ctx.sessao, m_ctx.log, m_ctx.permissoes,
                                                m_ctx.turnos);
    montaTela();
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
    QFont ft = m_titulo->font();
    ft.setPointSize(20);
    ft.setBold(true);
    m_titulo->setFont(ft);
    m_cabecalhoImagem = new QLabel;
    m_pnContingencias = new QPushButton(QStringLiteral("NFC-es em contingência - Clique aqui para resolver"));
    m_pnContingencias->setObjectName(QStringLiteral("pn_contingencias"));
    m_pnContingencias->setStyleSheet(QStringLiteral("background: red; color: white; font-weight: bold; padding: 6px;"));
    m_pnContingencias->setFocusPolicy(Qt::NoFocus);
    m_pnContingencias->hide();
    connect(m_pnContingencias, &QPushButton::clicked, m_pnContingencias, &QWidget::hide);
    faixa->addWidget(m_cabecalhoImagem);
    faixa->addWidget(m_titulo, 1);
    faixa->addWidget(m_pnContingencias);
    layout->addWidget(m_faixaTitulo);

    // The lines of the sale, with the delivery panel at their left.
    auto *meio = new QHBoxLayout;
    m_pnentrega = new QWidget;
    m_pnentrega->setObjectName(QStringLiteral("pnentrega"));
    m_pnentrega->hide();
    m_grade = new QTableView;
    m_grade->setObjectName(QStringLiteral("dbgrid1"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    m_linhas = new QSqlQueryModel(this);
    m_grade->setModel(m_linhas);
    meio->addWidget(m_pnentrega);
    meio->addWidget(m_grade, 1);
    layout->addLayout(meio, 1);

    auto *pessoas = new QHBoxLayout;
    m_lbvendedor = rotulo(QString());
    m_lbvendedor->setObjectName(QStringLiteral("lbvendedor"));
    m_lbcliente = rotulo(QString());
    m_lbcliente->setObjectName(QStringLiteral("lbcliente"));
    pessoas->addWidget(m_lbvendedor);
    pessoas->addStretch();
    pessoas->addWidget(m_lbcliente);
    layout->addLayout(pessoas);

    // Entry fields of the line being typed.
    auto *entrada = new QGridLayout;
    m_edtref = campo("edtref");
    m_edtserie = campo("edt_serie");
    m_edtserie->hide();
    auto *btbusca = new QPushButton(QStringLiteral("..."));
    btbusca->setObjectName(QStringLiteral("btbusca"));
    btbusca->setFocusPolicy(Qt::NoFocus);
    m_edtdescricao = campo("edtdescricao", true);
    m_btdescricao = new QPushButton(QStringLiteral("Alterar"));
    m_btdescricao->setObjectName(QStringLiteral("btdescricao"));
    m_btdescricao->setFocusPolicy(Qt::NoFocus);
    m_edtun = campo("edtun", true);
    m_edtqtde = campo("edtqtde");
    m_edtvalor = campo("edtvalor");
    m_lbdesconto = rotulo(QStringLiteral("Desconto %"));
    m_edtdescontop = campo("edtdescontop");
    m_pnestoque = new QLabel;
    m_pnestoque->setObjectName(QStringLiteral("pnestoque"));
    entrada->addWidget(rotulo(QStringLiteral("Produto")), 0, 0);
    entrada->addWidget(rotulo(QStringLiteral("Descrição")), 0, 2);
    entrada->addWidget(rotulo(QStringLiteral("UN")), 0, 4);
    entrada->addWidget(m_edtref, 1, 0);
    entrada->addWidget(m_edtserie, 1, 0);
    entrada->addWidget(btbusca, 1, 1);
    entrada->addWidget(m_edtdescricao, 1, 2);
    entrada->addWidget(m_btdescricao, 1, 3);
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

    // Footer: subtotal and the total to pay.
    auto *rodape = new QHBoxLayout;
    m_edtsubtotal = campo("edtsubtotal", true);
    m_edtpgto = campo("edtpgto", true);
    QFont fp = m_edtpgto->font();
    fp.setPointSize(22);
    fp.setBold(true);
    m_edtpgto->setFont(fp);
    m_edtpgto->setAlignment(Qt::AlignRight);
    m_edtsubtotal->setAlignment(Qt::AlignRight);
    m_edtpgto->setFocusPolicy(Qt::NoFocus);
    m_edtsubtotal->setFocusPolicy(Qt::NoFocus);
    rodape->addStretch();
    rodape->addWidget(rotulo(QStringLiteral("Subtotal R$")));
    rodape->addWidget(m_edtsubtotal);
    rodape->addWidget(rotulo(QStringLiteral("Total R$")));
    rodape->addWidget(m_edtpgto);
    layout->addLayout(rodape);
    resize(1024, 768);
}

void frmprinc::aplicaCores()
{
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
    const QString fundo = pasta.absoluteFilePath(QStringLiteral("fundo.bmp"));
    if (QFile::exists(fundo))
        centralWidget()->setStyleSheet(QStringLiteral("#fundo { border-image: url(%1) 0 0 0 0 stretch stretch; }").arg(fundo));
    const QString cabecalho = pasta.absoluteFilePath(QStringLiteral("cabecalho.bmp"));
    if (QFile::exists(cabecalho))
        m_cabecalhoImagem->setPixmap(QPixmap(cabecalho));
}

void frmprinc::iniciar()
{
    if (m_entrou || m_ativando)
        return;
    m_ativando = true;
    aplicaCores();
    m_estado.host_qesto_ws = m_inicio->lista_servicos();
    if (!m_inicio->verificacoes_servidor()) {
        m_ativando = false;
        encerrar();
        return;
    }
    showMaximized();
    carregaFiguras();
    m_edtdescricao->setReadOnly(true);
    m_btdescricao->setEnabled(false);

    if (m_ctx.outraInstancia && m_ctx.outraInstancia()) {
        showMinimized();
        m_ctx.interacao.bipe();
        m_ctx.interacao.mensagem(QStringLiteral("Processo já em execução !"));
        m_ativando = false;
        encerrar();
        return;
    }

    setWindowTitle(QStringLiteral("Orvex e vendas - v.") + versao_programa());
    m_cabecalho = VendaEmCurso(m_ctx.dm.local(), m_ctx.dm.banco()).restaura();
    QString erro;
    if (!m_inicio->primeira_entrada(m_estado, m_turno, m_cabecalho, &erro)) {
        if (!erro.isEmpty())
            m_ctx.interacao.alerta(erro);
        m_ativando = false;
        encerrar();
        return;
    }
    VendaEmCurso(m_ctx.dm.local(), m_ctx.dm.banco()).grava(m_cabecalho);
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
    m_ctx.dm.relePath();
    const ConfigTerminal &path = m_ctx.dm.path();
    m_cabecalho = m_inicio->restaura_venda(m_cabecalho);
    if (m_estado.terminal_Operar_com_pre_venda)
        m_titulo->setText(QStringLiteral("Orvex - PRÉ-VENDA"));
    m_lbdesconto->setVisible(m_estado.formaoperacao == 0);
    m_edtdescontop->setVisible(m_estado.formaoperacao == 0);
    m_edtvalor->setReadOnly(!path.booleano(QStringLiteral("OX_Editar_Valor_de_Venda")));
    m_pnestoque->setVisible(path.booleano(QStringLiteral("OX_mostrar_custo_no_OX")));
    mostraVenda();
    m_edtref->setFocus();
    m_inicio->acerta_contadores();
    m_valorCp = 0;
    if (m_lbvendedor->text() != m_cabecalho.nomeVendedor)
        m_lbvendedor->setText(m_cabecalho.nomeVendedor);
    m_ativando = false;
}

void frmprinc::mostraVenda()
{
    // Re-reading the lines keeps the columns as the operator arranged them.
    const QByteArray colunas = m_grade->horizontalHeader()->saveState();
    m_linhas->setQuery(QSqlQuery(QStringLiteral("SELECT qtde AS \"Qtde\", ref AS \"Referência\", descricao AS \"Descrição\", "
                                                "un AS \"UN\", liquidou AS \"Líquido R$\", liquido AS \"Total. Liq.\" FROM venda"),
                                 m_ctx.dm.local().db()));
    if (!m_layoutGrade)
        m_layoutGrade = new LayoutGrade(m_grade, QDir::current().absoluteFilePath(QStringLiteral("gridox.cnf")));
    else
        m_grade->horizontalHeader()->restoreState(colunas);
    m_lbcliente->setText(m_cabecalho.cliente ? m_cabecalho.nomeCliente : QString());
    const QString total = formata_valor(VendaEmCurso(m_ctx.dm.local(), m_ctx.dm.banco()).totalLinhas());
    m_edtsubtotal->setText(total);
    m_edtpgto->setText(total);
}

bool frmprinc::painelContingenciaVisivel() const
{
    return !m_pnContingencias->isHidden();
}

void frmprinc::verifica_contingencias()
{
    if (ha_contingencia_pendente(m_ctx.dm.banco(), m_ctx.relogio))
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
        m_ctx.log.grava_log(QStringLiteral("ENCERRADA A EXECUÇÃO DO MÓDULO"));
    m_encerrando = true;
    evento->accept();
}

} // namespace orvex
