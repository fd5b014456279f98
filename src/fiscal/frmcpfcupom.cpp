/*
 * Handles the consumer's CPF or CNPJ for a sale's receipt: a check-digit test, storing the digits
 * on the sale, and a dialog that asks for the document. The dialog's accept refuses text that
 * fails documento_consumidor_aceito. F2 or its button runs the injected client search and accepts
 * with the chosen client's document. pergunta returns the typed text and the client code only when
 * the dialog was accepted.
 */
#include "frmcpfcupom.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "ui/componentes.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

bool documento_consumidor_aceito(const QString &texto)
{
    const QString d = so_digitos(texto);
    // Blank text is accepted as no identification, but non-blank text without digits, such as
    // "abc", is refused.
    if (d.isEmpty())
        return texto.trimmed().isEmpty();
    // 11 digits are tested as a CPF and 14 as a CNPJ: the last two must equal the check digits
    // computed from the first 9 or 12, and a single repeated digit such as 11111111111 is refused.
    // Any other count, such as 12 digits, fails.
    if (d.size() == 11)
        return d.right(2) == digitos_cpf(d.left(9)) && d != QString(11, d.at(0));
    if (d.size() == 14)
        return d.right(2) == digitos_cnpj(d.left(12)) && d != QString(14, d.at(0));
    return false;
}

bool guarda_documento_consumidor(const Banco &loja, qlonglong venda, const QString &documento, QString *erro)
{
    const QString d = so_digitos(documento);
    // An empty document stores NULL rather than an empty string, which clears any earlier
    // identification on sale venda.
    return loja.executa(QStringLiteral("UPDATE cupom SET nfce_cpf_cnpj = ? WHERE numero = ?"),
                        {d.isEmpty() ? QVariant() : QVariant(d), venda}, erro);
}

frmcpfcupom::frmcpfcupom(Interacao &interacao, const QString &documento, BuscaCliente busca, QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_busca(std::move(busca))
    , m_edtcpf(new QLineEdit(documento))
{
    setObjectName(QStringLiteral("frmcpfcupom"));
    setWindowTitle(QStringLiteral("Identificação do consumidor - Nota Gaúcha"));
    m_edtcpf->setObjectName(QStringLiteral("edtcpf"));
    m_edtcpf->setMaxLength(20);

    auto *corpo = new QVBoxLayout(this);
    // A relative path, resolved against the process's current directory; without the file the
    // image is simply left out.
    if (QFileInfo::exists(QStringLiteral("imagem_cpf.bmp"))) {
        auto *imagem = new QLabel;
        imagem->setPixmap(QPixmap(QStringLiteral("imagem_cpf.bmp")));
        corpo->addWidget(imagem);
    }
    corpo->addWidget(new QLabel(QStringLiteral("CPF / CNPJ do consumidor")));
    corpo->addWidget(m_edtcpf);
    auto *botoes = novosBotoes(this);
    auto *cadastro = novoBotao(QStringLiteral("F2 - Cadastro de Clientes"), "btcadastro");
    connect(cadastro, &QPushButton::clicked, this, [this] {
        // The button builds an F2 key event so that the button and the keyboard share one path
        // through keyPressEvent.
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        keyPressEvent(&f2);
    });
    botoes->insertWidget(0, cadastro);
    corpo->addLayout(botoes);
    m_edtcpf->setFocus();
    m_edtcpf->selectAll();
}

std::optional<frmcpfcupom::Resposta> frmcpfcupom::pergunta(Interacao &interacao, const QString &documento, BuscaCliente busca,
                                                           QWidget *pai)
{
    frmcpfcupom janela(interacao, documento, std::move(busca), pai);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.resposta();
}

frmcpfcupom::Resposta frmcpfcupom::resposta() const
{
    // The text is returned as typed, not reduced to digits; m_cliente keeps its initial value
    // unless F2 picked a client.
    return {m_edtcpf->text(), m_cliente};
}

void frmcpfcupom::accept()
{
    if (!documento_consumidor_aceito(m_edtcpf->text())) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("CPF inválido !!!"));
        m_edtcpf->setFocus();
        m_edtcpf->selectAll();
        return;
    }
    QDialog::accept();
}

void frmcpfcupom::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F2 && m_busca) {
        if (const auto cliente = m_busca()) {
            // The client's cnpj replaces the typed document and still goes through accept's check,
            // so an invalid one leaves the dialog open, while m_cliente stays set.
            m_edtcpf->setText(cliente->value(QStringLiteral("cnpj")).toString());
            m_cliente = cliente->value(QStringLiteral("codigo")).toInt();
            accept();
        }
        // F2 is consumed even when the search returns nothing; without m_busca the key goes on to
        // the base class.
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace orvex
