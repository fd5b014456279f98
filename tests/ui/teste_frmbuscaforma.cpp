// The payment-method search driven with keystrokes: a letter is a shortcut.
#include "cadastro_teste.h"

#include "support/interacao_roteirizada.h"

#include "ui/frmbuscaforma.h"

#include <QTableView>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

class BuscaFormasNaTela : public JanelaComCadastro
{
protected:
    void SetUp() override
    {
        JanelaComCadastro::SetUp();
        if (HasFatalFailure())
            return;
        // The payment methods the tests look up are registered after the shared setup.
        cadastraFormas(*banco);
    }

    std::unique_ptr<frmbuscaforma> abre(const FiltroFormas &filtro = {})
    {
        auto janela = std::make_unique<frmbuscaforma>(*banco, interacao, filtro);
        janela->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        return janela;
    }

    static QString descricaoAtual(const frmbuscaforma &janela)
    {
        // The current row's column 1 holds the description of the payment method.
        return janela.grade()->currentIndex().siblingAtColumn(1).data().toString();
    }

    InteracaoRoteirizada interacao;
};

TEST_F(BuscaFormasNaTela, LetraDoAtalhoEscolheNaHora)
{
    auto janela = abre();
    const QAbstractItemModel *m = janela->grade()->model();
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ação para a forma de pagamento"));
    // The window opens on CARTÃO CRÉDITO, the first row.
    EXPECT_EQ(descricaoAtual(*janela), QStringLiteral("CARTÃO CRÉDITO"));

    QTest::keyClick(janela->grade(), Qt::Key_D); // stored as "D", typed in lower case
    // Pressing the letter chooses and closes at once, with no Enter needed.
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(janela->descricaoEscolhida(), QStringLiteral("DINHEIRO"));
    EXPECT_TRUE(interacao.mensagens.isEmpty());
}

TEST_F(BuscaFormasNaTela, AtalhoSemFormaAvisaEMantemALinha)
{
    auto janela = abre({{0, 1}}); // cash and instalments only: no card
    QTableView *grade = janela->grade();
    // With the card filtered out, Down moves to the second of the remaining rows.
    QTest::keyClick(grade, Qt::Key_Down);
    ASSERT_EQ(descricaoAtual(*janela), QStringLiteral("CREDIÁRIO"));

    QTest::keyClick(grade, Qt::Key_C); // the card's shortcut, filtered out
    // A shortcut with no row behind it shows one message, keeps the window open and leaves the
    // current row where it was.
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("Sem associação para este atalho !")});
    EXPECT_EQ(descricaoAtual(*janela), QStringLiteral("CREDIÁRIO"));

    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(janela->descricaoEscolhida(), QStringLiteral("CREDIÁRIO"));
}

TEST_F(BuscaFormasNaTela, EscNaoEscolheNada)
{
    auto janela = abre();
    QTest::keyClick(janela->grade(), Qt::Key_Down);
    QTest::keyClick(janela->grade(), Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    // Esc leaves the chosen description empty.
    EXPECT_FALSE(janela->descricaoEscolhida());
}
