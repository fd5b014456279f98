#include "frmbuscacli.h"

#include "frmfiltrocli.h"
#include "layout_grade.h"

#include "data/interacao.h"
#include "print/terminal.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QUrl>

namespace orvex {

namespace {

// Typed on the grid, every printable character of the Latin-1 range goes to
// the search: names are written with their accents.
constexpr char16_t ultimoCaractere = u'\u00ff';

// The observation text may come from the file server: it is asked for once
// the operator stops on a record, not for every row an arrow key passes.
constexpr int esperaObservacaoMs = 150;

} // namespace

frmbuscacli::frmbuscacli(Terminal &terminal, ObservacaoCliente observacao, int codigo_cliente_selecionado,
                         const FiltroClientes &filtro, QWidget *pai)
    : DialogoBusca(QStringLiteral("Pesquisa no Cadastro de Clientes"), QStringLiteral("Cadastro de Clientes"),
                   QStringLiteral("ESC - Voltar"), pai, ultimoCaractere)
    , m_terminal(terminal)
    , m_observacao(std::move(observacao))
    , m_lista(terminal.dm().banco())
    , m_detalhes(camposEnderecoCliente() + QList<QPair<QString, QString>>{
                                                  {QStringLiteral("E-mail"), QStringLiteral("email")},
                                                  {QStringLiteral("Contato"), QStringLiteral("contato")},
                                                  {QStringLiteral("Referência"), QStringLiteral("referencia")},
                                                  {QStringLiteral("RG/Insc.Estadual"), QStringLiteral("ie")},
                                                  {QStringLiteral("Página"), QStringLiteral("pagina")}},
                 2)
    , m_memo(new QPlainTextEdit)
    , m_esperaObservacao(new QTimer(this))
{
    setObjectName(QStringLiteral("frmbuscacli"));
    linhaBusca()->insertWidget(0, new QLabel(QStringLiteral("Procurar por (F12 - Limpar )")));

    // In the order of BuscaClientes::Ordem.
    QGroupBox *ordenacao = novasOrdens({{Qt::Key_F7, QStringLiteral("F7 - Código")},
                                        {Qt::Key_F8, QStringLiteral("F8 - Nome")},
                                        {Qt::Key_F9, QStringLiteral("F9 - CPF / CNPJ")}},
                                       int(m_lista.ordem()),
                                       [this](int ordem) {
                                           m_lista.ordena(BuscaClientes::Ordem(ordem), codigoAtual());
                                           avisaErro();
                                       });
    QPushButton *btfiltragem = novoBotao(QStringLiteral("F10 - Filtragem"), "btfiltragem");
    QPushButton *btdesfiltrar = novoBotao(QStringLiteral("F11 - Desfiltrar"), "btdesfiltrar");
    QPushButton *btpagina = novoBotao(QStringLiteral("Página da internet"), "btpagina");
    connect(btfiltragem, &QPushButton::clicked, this, &frmbuscacli::filtragem);
    connect(btdesfiltrar, &QPushButton::clicked, this, [this] { filtra({}); });
    connect(btpagina, &QPushButton::clicked, this, &frmbuscacli::navega);
    auto *comandos = new QHBoxLayout;
    comandos->addWidget(ordenacao, 1);
    for (QPushButton *b : {btfiltragem, btdesfiltrar, btpagina})
        comandos->addWidget(b);
    corpo()->insertLayout(2, comandos);

    m_memo->setObjectName(QStringLiteral("memoobs"));
    m_memo->setReadOnly(true);
    m_memo->setFocusPolicy(Qt::NoFocus);
    auto *detalhes = new QHBoxLayout;
    detalhes->addLayout(m_detalhes.layout(), 3);
    auto *caixaObservacao = new QVBoxLayout;
    caixaObservacao->addWidget(new QLabel(QStringLiteral("Observações")));
    caixaObservacao->addWidget(m_memo);
    detalhes->addLayout(caixaObservacao, 2);
    corpo()->insertLayout(4, detalhes);

    defineModelo(&m_lista);
    m_esperaObservacao->setSingleShot(true);
    m_esperaObservacao->setInterval(esperaObservacaoMs);
    connect(m_esperaObservacao, &QTimer::timeout, this, &frmbuscacli::mostraObservacao);
    // A list read again is positioned at once, which moves the current row;
    // only an empty list leaves it where it was: nowhere.
    connect(&m_lista, &QAbstractItemModel::modelReset, this, [this] {
        if (m_lista.rowCount() == 0)
            mostraDetalhes();
    });
    connect(grade()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &frmbuscacli::mostraDetalhes);

    QString erro;
    if (!m_lista.abre(filtro, &erro))
        m_terminal.interacao().alerta(erro);
    reposiciona(m_lista.localiza(qMax(1, codigo_cliente_selecionado)), -1);
    new LayoutGrade(grade(), QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("gridbuscacliox.cnf")));
    resize(980, 680);
}

std::optional<QSqlRecord> frmbuscacli::escolhe(Terminal &terminal, ObservacaoCliente observacao,
                                               int codigo_cliente_selecionado, const FiltroClientes &filtro, QWidget *pai)
{
    frmbuscacli janela(terminal, std::move(observacao), codigo_cliente_selecionado, filtro, pai);
    janela.exec();
    return janela.cliente();
}

void frmbuscacli::textoMudou(const QString &texto)
{
    const qlonglong anterior = codigoAtual();
    reposiciona(m_lista.procura(texto, anterior), anterior);
    avisaErro();
}

// A read that failed (the connection lost) leaves the list as it was read last: say why.
void frmbuscacli::avisaErro()
{
    if (!m_lista.erro().isEmpty())
        m_terminal.interacao().alerta(m_lista.erro());
}

void frmbuscacli::filtragem()
{
    if (auto novo = frmfiltrocli::pergunta(m_lista.filtro(), this))
        filtra(*novo);
}

// A new filter starts from an empty search, on the same record when it passes.
void frmbuscacli::filtra(const FiltroClientes &filtro)
{
    const qlonglong anterior = codigoAtual();
    QString erro;
    if (!m_lista.abre(filtro, &erro))
        m_terminal.interacao().alerta(erro);
    {
        const QSignalBlocker semBusca(campoBusca()); // the list is already read without words
        campoBusca()->clear();
    }
    reposiciona(m_lista.localiza(anterior), anterior);
}

void frmbuscacli::navega()
{
    const int linha = linhaAtual();
    const QString pagina =
        linha < 0 ? QString() : m_lista.registro(linha).value(QStringLiteral("pagina")).toString().trimmed();
    if (pagina.isEmpty()) {
        m_terminal.interacao().alerta(QStringLiteral("O cliente selecionado não possui página para navegar !"));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromUserInput(pagina));
}

void frmbuscacli::mostraDetalhes()
{
    const int linha = linhaAtual();
    const qlonglong codigo = codigoAtual();
    if (codigo == m_codigoMostrado)
        return;
    m_codigoMostrado = codigo;
    m_detalhes.mostra(linha < 0 ? QSqlRecord() : m_lista.registro(linha));
    m_memo->clear();
    m_esperaObservacao->start();
}

void frmbuscacli::mostraObservacao()
{
    const int codigo = int(codigoAtual());
    if (codigo < 0 || !m_observacao)
        return;
    const std::optional<QString> texto = m_observacao(codigo);
    // Reading from the file server lets keys through meanwhile: show the text
    // only if the grid still stands on its record.
    if (codigoAtual() == codigo)
        m_memo->setPlainText(texto.value_or(QString()));
}

void frmbuscacli::accept()
{
    const int codigo = int(codigoAtual());
    m_escolhido = codigo < 0 ? std::nullopt : leCliente(m_terminal.dm().banco(), codigo);
    if (!m_escolhido) { // an empty list, or a record deleted by another terminal meanwhile
        m_terminal.interacao().bipe();
        return;
    }
    alerta_cliente(m_terminal.dm().banco(), *m_escolhido, m_observacao, this);
    DialogoBusca::accept();
}

void frmbuscacli::reject()
{
    m_escolhido.reset();
    DialogoBusca::reject();
}

void frmbuscacli::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_F10:
        filtragem();
        break;
    case Qt::Key_F11:
        filtra({});
        break;
    case Qt::Key_F12:
        campoBusca()->clear();
        break;
    default:
        DialogoBusca::keyPressEvent(evento);
    }
}

} // namespace orvex
