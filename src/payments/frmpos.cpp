/*
 * Collects the data of a card paid on a stand-alone machine: the acquirer's CNPJ, the brand as an
 * index into bandeiras_cartao, the authorisation number, and TEF or POS. The constructor proposes
 * the CNPJ and brand from the database row of the payment method. accept checks everything with
 * recusa_dados_cartao and only then stores m_dados and closes. digita runs the dialog modally and
 * returns m_dados, which stays empty when the operator leaves with Esc.
 */
#include "frmpos.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "ui/componentes.h"
#include "ui/ordem_campos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

namespace orvex {

QStringList bandeiras_cartao()
{
    // A brand's position in this list is the index stored in bandeiraCartao, so the order of
    // entries is part of the stored data.
    return {QStringLiteral("Visa"),     QStringLiteral("MasterCard"), QStringLiteral("AmericanExpress"),
            QStringLiteral("Sorocred"), QStringLiteral("DinersClub"), QStringLiteral("Elo"),
            QStringLiteral("Hipercard"), QStringLiteral("Aura"),      QStringLiteral("Cabal"),
            QStringLiteral("Outros")};
}

bool cnpj_valido(const QString &d)
{
    static const QRegularExpression catorze(QStringLiteral("^\\d{14}$"));
    // The regex runs first, so d.at(0) is reached only with 14 digits. A string of one repeated
    // digit is refused before the last two digits are compared with digitos_cnpj of the first 12.
    return catorze.match(d).hasMatch() && d != QString(14, d.at(0)) && d.right(2) == digitos_cnpj(d.left(12));
}

QString recusa_dados_cartao(const QString &cnpj, int bandeira, const QString &autorizacao)
{
    // The checks run in this order, and only the first failure's message is returned; an empty
    // result means the data is accepted.
    if (!cnpj_valido(cnpj))
        return QStringLiteral("O CNPJ digitado é inválido !");
    if (autorizacao.trimmed().isEmpty())
        return QStringLiteral("Falta digitar o número de autorização !");
    // The brand must be a valid index into the ten-entry list, so 0 to 9.
    if (bandeira < 0 || bandeira >= bandeiras_cartao().size())
        return QStringLiteral("Bandeira de cartão inválida !");
    return {};
}

frmpos::frmpos(const Banco &loja, Interacao &interacao, const QString &forma, double valor, QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_cnpj(new QLineEdit)
    , m_autorizacao(new QLineEdit)
    , m_bandeira(new QComboBox)
    , m_tef(new QRadioButton(QStringLiteral("F2 - TEF")))
    , m_pos(new QRadioButton(QStringLiteral("F3 - POS")))
{
    setObjectName(QStringLiteral("frmpos"));
    setWindowTitle(QStringLiteral("Digitação dos dados da transação por cartão"));
    m_cnpj->setObjectName(QStringLiteral("edtcnpj"));
    m_autorizacao->setObjectName(QStringLiteral("edtautorizacao"));
    m_bandeira->setObjectName(QStringLiteral("cbbandeira"));
    // Allows digits only, up to maximo characters: 14 for the CNPJ and 10 for the authorisation.
    const auto digitos = [](QLineEdit *e, int maximo) {
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
        e->setMaxLength(maximo);
    };
    digitos(m_cnpj, 14);
    digitos(m_autorizacao, 10);
    m_bandeira->addItems(bandeiras_cartao());
    // Index 9 is the last brand and the default when the method names none.
    m_bandeira->setCurrentIndex(9);
    m_pos->setChecked(true);

    // The acquirer is the method's customer: its CNPJ and its brand are proposed.
    if (auto q = loja.consulta(QStringLiteral("SELECT c.cnpj, f.bandeira_cartao FROM formas f LEFT JOIN cliente c "
                                              "ON c.codigo = f.codigo_cliente WHERE f.descricao = ?"),
                               {forma});
        q && q->next()) {
        // The LEFT JOIN keeps the method's row even without a customer; a null CNPJ then leaves
        // the field empty.
        QString cnpj = q->value(0).toString();
        // Any punctuation stored with the CNPJ is dropped, leaving only the digits the validator
        // accepts.
        cnpj.removeIf([](QChar c) { return !c.isDigit(); });
        m_cnpj->setText(cnpj);
        // The stored brand is used only when it is present and within the combo's range; otherwise
        // the default stays.
        if (!q->value(1).isNull() && q->value(1).toInt() >= 0 && q->value(1).toInt() < m_bandeira->count())
            m_bandeira->setCurrentIndex(q->value(1).toInt());
    }

    auto *maquina = new QHBoxLayout;
    maquina->addWidget(m_tef);
    maquina->addWidget(m_pos);
    auto *caixaMaquina = new QWidget;
    caixaMaquina->setLayout(maquina);
    montaFormulario(this, QStringLiteral("DADOS DA TRANSAÇÃO POR CARTÃO"),
                    {{QStringLiteral("Forma de pagamento"), new QLabel(forma)},
                     {QStringLiteral("Valor R$"), new QLabel(formata_valor(valor).trimmed())},
                     {QStringLiteral("CNPJ da Integradora"), m_cnpj},
                     {QStringLiteral("Bandeira do cartão"), m_bandeira},
                     {QStringLiteral("Nro.Autorização"), m_autorizacao},
                     {QStringLiteral("Forma de integração"), caixaMaquina}},
                    novosBotoes(this, QStringLiteral("ESC - Cancelar"), QStringLiteral("OK")));
    // The callback given to OrdemCampos is accept, so a confirmation through it is validated there
    // like any other.
    new OrdemCampos(this, {m_cnpj, m_bandeira, m_autorizacao}, [this] { accept(); });
    m_cnpj->setFocus();
}

std::optional<LinhaPagamento> frmpos::digita(const Banco &loja, Interacao &interacao, const QString &forma, double valor,
                                            QWidget *pai)
{
    // exec returns after a successful accept or a rejection; m_dados is set only in the first
    // case.
    frmpos janela(loja, interacao, forma, valor, pai);
    janela.exec();
    return janela.dados();
}

void frmpos::keyPressEvent(QKeyEvent *evento)
{
    // F2 and F3 pick the machine kind without moving focus; other keys, Esc included, keep
    // QDialog's handling.
    if (evento->key() == Qt::Key_F2) {
        m_tef->setChecked(true);
        return;
    }
    if (evento->key() == Qt::Key_F3) {
        m_pos->setChecked(true);
        return;
    }
    QDialog::keyPressEvent(evento);
}

void frmpos::accept()
{
    const int bandeira = m_bandeira->currentIndex();
    if (const QString recusa = recusa_dados_cartao(m_cnpj->text(), bandeira, m_autorizacao->text()); !recusa.isEmpty()) {
        // On refusal the dialog stays open with the typed data, after a beep and the message.
        m_interacao.bipe();
        m_interacao.alerta(recusa);
        return;
    }
    LinhaPagamento p;
    p.cnpjIntegradora = m_cnpj->text();
    p.bandeiraCartao = bandeira;
    p.nomeProduto = m_bandeira->currentText();
    p.cAut = m_autorizacao->text();
    // 0 stands for TEF and 1 for POS.
    p.tipoIntegracao = m_tef->isChecked() ? 0 : 1;
    m_dados = p;
    QDialog::accept();
}

} // namespace orvex
