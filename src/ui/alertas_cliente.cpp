/*
 * Builds the customer alert window and the birthday warning, plus the address field list that
 * other customer windows share. alerta_cliente is the entry point: it checks the record's alerta
 * flag, reads the customer's contacts from the bank and the observation text through the caller's
 * reader, then shows frmalertacli modally. The overload that takes a code reads the record first.
 * Both windows only display data, and their labels come from destaque, which can give each label
 * an object name.
 */
#include "alertas_cliente.h"

#include "buscas.h"
#include "componentes.h"
#include "data/funcoes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Returns a bold, centered, word-wrapping label of the given point size; when no name is given,
// its object name is left empty.
QLabel *destaque(const QString &texto, int pontos, const QString &nome = {})
{
    auto *rotulo = new QLabel(texto);
    rotulo->setObjectName(nome);
    QFont fonte = rotulo->font();
    fonte.setPointSize(pontos);
    fonte.setBold(true);
    rotulo->setFont(fonte);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setWordWrap(true);
    return rotulo;
}

} // namespace

QString arquivo_obscli(int codigo)
{
    // Only the file name is built, with no folder: code 12 gives "obscli_12.txt".
    return QStringLiteral("obscli_%1.txt").arg(codigo);
}

QList<QPair<QString, QString>> camposEnderecoCliente()
{
    // Each pair is (label, column), in the order the fields are laid out.
    return {{QStringLiteral("Endereço"), QStringLiteral("endereco")},
            {QStringLiteral("Número"), QStringLiteral("numero")},
            {QStringLiteral("Complemento"), QStringLiteral("complemento")},
            {QStringLiteral("Bairro"), QStringLiteral("bairro")},
            {QStringLiteral("Cidade"), QStringLiteral("cidade")},
            {QStringLiteral("UF"), QStringLiteral("uf")},
            {QStringLiteral("CEP"), QStringLiteral("cep")}};
}

frmalertacli::frmalertacli(const QSqlRecord &cliente, const QList<QSqlRecord> &contatos, const QString &observacao,
                           QWidget *pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frmalertacli"));
    setWindowTitle(QStringLiteral("Alerta"));

    auto *titulo = destaque(QStringLiteral("A T E N Ç Ã O"), 20);
    // The title is shown in dark red.
    titulo->setStyleSheet(QStringLiteral("color: #c00000"));

    // The field list is the code and names, then the shared address pairs, then phones, contact,
    // e-mails, documents and web page; the whole customer record is handed over at once by mostra.
    CamposDeLeitura campos(QList<QPair<QString, QString>>{{QStringLiteral("Código"), QStringLiteral("codigo")},
                                                          {QStringLiteral("Nome"), QStringLiteral("nome")},
                                                          {QStringLiteral("Nome fantasia"), QStringLiteral("fantasia")}}
                               + camposEnderecoCliente()
                               + QList<QPair<QString, QString>>{
                                   {QStringLiteral("Telefone(s)"), QStringLiteral("fone")},
                                   {QStringLiteral("Contato"), QStringLiteral("contato")},
                                   {QStringLiteral("E-mail"), QStringLiteral("email")},
                                   {QStringLiteral("E-mail NF-e"), QStringLiteral("email_nfe")},
                                   {QStringLiteral("E-mail de cobrança"), QStringLiteral("email_financeiro")},
                                   {QStringLiteral("CPF/CNPJ"), QStringLiteral("cnpj")},
                                   {QStringLiteral("RG/Insc.Estadual"), QStringLiteral("ie")},
                                   {QStringLiteral("Página da internet"), QStringLiteral("pagina")}},
                           3);
    campos.mostra(cliente);

    auto *gradeContatos = novaGrade(QStringLiteral("dbgridcontatos"));
    // Neither the contacts grid nor the observation text takes the keyboard focus.
    gradeContatos->setFocusPolicy(Qt::NoFocus);
    ligaGrade(gradeContatos, new ContatosCliente(contatos, this));

    auto *memo = new QPlainTextEdit(observacao);
    memo->setObjectName(QStringLiteral("memoobs"));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(campos.layout());
    layout->addWidget(new QLabel(QStringLiteral("Contatos")));
    // Both the contacts grid and the observations text get stretch factor 1, so extra height is
    // split evenly between them while the labels and fields keep their size.
    layout->addWidget(gradeContatos, 1);
    layout->addWidget(new QLabel(QStringLiteral("Observações")));
    layout->addWidget(memo, 1);
    layout->addLayout(novosBotoes(this));
    resize(860, 640);
}

bool alerta_cliente(const Banco &banco, const QSqlRecord &cliente, const ObservacaoCliente &observacao, QWidget *pai)
{
    // Nothing is read or shown unless the alerta column reads as true, so a customer without the
    // flag costs no contact query.
    if (!booleano(cliente.value(QStringLiteral("alerta"))))
        return false;
    const int codigo = cliente.value(QStringLiteral("codigo")).toInt();
    const auto contatos = ContatosCliente::le(banco, codigo);
    // A missing reader gives no text, and a reader that returns nothing gives an empty
    // observation. Likewise, a failed contact read shows an empty grid instead of stopping the
    // alert.
    const std::optional<QString> texto = observacao ? observacao(codigo) : std::nullopt;
    frmalertacli janela(cliente, contatos.value_or(QList<QSqlRecord>()), texto.value_or(QString()), pai);
    // The result of exec is not used; true means only that the alert was shown.
    janela.exec();
    return true;
}

bool alerta_cliente(const Banco &banco, int codigo, const ObservacaoCliente &observacao, QWidget *pai)
{
    const std::optional<QSqlRecord> cliente = leCliente(banco, codigo);
    // This short-circuits: when the read fails or finds no customer, no alert is attempted and the
    // result is false.
    return cliente && alerta_cliente(banco, *cliente, observacao, pai);
}

frmaniversario::frmaniversario(int codigo, const QString &nome, const QDate &nascimento, const QString &texto,
                               QWidget *pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frmaniversario"));
    setWindowTitle(QStringLiteral("Atenção Aniversário Próximo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(destaque(QString::number(codigo), 14, QStringLiteral("lblcodigo")));
    layout->addWidget(destaque(nome, 14, QStringLiteral("lblnome")));
    // The date follows the fixed prefix, formatted with formatoData; the caller's text comes last,
    // in the largest letters (16 points).
    layout->addWidget(destaque(QStringLiteral("Data de nascimento é: ") + nascimento.toString(formatoData), 12,
                               QStringLiteral("lblnascimento")));
    layout->addWidget(destaque(texto, 16, QStringLiteral("lblmensagem")));
    layout->addLayout(novosBotoes(this));
    setMinimumWidth(480);
}

void mostra_aniversario(int codigo, const QString &nome, const QDate &nascimento, const QString &texto,
                        QWidget *pai)
{
    // Blocks until the window is closed.
    frmaniversario janela(codigo, nome, nascimento, texto, pai);
    janela.exec();
}

} // namespace orvex
