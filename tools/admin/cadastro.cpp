/*
 * Builds the shop's fixed tables of permissions and payment methods, writes the starting rows a
 * new shop needs, and adds, changes or lists operators. acessosDaLoja and formasDaLoja hold static
 * lists that perfilDeAcessos, insereDadosIniciais and insereForma read. insereDadosIniciais and
 * insereForma only queue rows on a Transacao the caller commits, while gravaOperador builds and
 * commits its own. gravaOperador checks the operator's fields against column sizes before any
 * query, looks the login up regardless of case, then updates only the fields given or inserts
 * under the next free code, and replaces permissions only when a list is given.
 */
#include "cadastro.h"

#include "data/atualizacao.h"

#include <QSqlRecord>

#include <algorithm>

namespace orvex::admin {

namespace {

// Returns nullopt so a function giving std::optional can write `return recusa(...)`; the message
// is kept only when the caller passed somewhere to put it.
std::nullopt_t recusa(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return std::nullopt;
}

// True only when the count query ran and returned zero; a query that failed counts as not empty,
// so nothing is inserted into a table that could not be read.
bool vazia(const Banco &banco, const QString &tabela)
{
    auto q = banco.consulta(QStringLiteral("SELECT count(*) FROM %1").arg(tabela));
    return q && q->next() && q->value(0).toInt() == 0;
}

} // namespace

const QList<Acesso> &acessosDaLoja()
{
    // Built on the first call and shared after that; these codes are the ones perfilDeAcessos
    // picks from and insereDadosIniciais writes into acesso.
    static const QList<Acesso> acessos = {
        {100, QStringLiteral("Excluir cadastro de cliente")},
        {170, QStringLiteral("Contas de convênio")},
        {175, QStringLiteral("Fechar conta de convênio / receber com cheque")},
        {200, QStringLiteral("Cadastrar ou alterar cliente")},
        {211, QStringLiteral("Entrar na tela de vendas")},
        {212, QStringLiteral("Troca e devolução de mercadorias")},
        {213, QStringLiteral("Lançar perdas")},
        {215, QStringLiteral("Abrir a gaveta")},
        {216, QStringLiteral("Aprovar conferência de pré-venda")},
        {217, QStringLiteral("Suprimento acima de R$ 1.000,00")},
        {218, QStringLiteral("Sangria")},
        {219, QStringLiteral("Menu de vendas / cancelar venda")},
        {220, QStringLiteral("Vender sem estoque")},
        {223, QStringLiteral("Alterar descrição do produto na venda")},
        {224, QStringLiteral("Resumo e lista de turnos")},
        {227, QStringLiteral("Receber títulos")},
        {235, QStringLiteral("Carregar orçamento ou pré-venda")},
        {236, QStringLiteral("Conceder desconto")},
        {237, QStringLiteral("Exceder limite de crédito")},
        {238, QStringLiteral("Finalizar venda")},
        {240, QStringLiteral("Fechar inventário")},
        {241, QStringLiteral("Liberar venda abaixo do mínimo")},
        {245, QStringLiteral("Gerenciar pré-vendas carregadas")},
        {246, QStringLiteral("Reiniciar NFC-e da venda")},
        {247, QStringLiteral("Cancelar, inutilizar, apagar ou arquivar NFC-e")},
        {252, QStringLiteral("Pagar título no caixa")},
    };
    return acessos;
}

std::optional<QList<int>> perfilDeAcessos(const QString &nome)
{
    // Surrounding spaces and letter case are ignored, so " Caixa " gives the caixa profile.
    const QString perfil = nome.trimmed().toLower();
    if (perfil == u"caixa")
        return QList<int>{200, 211, 212, 215, 227, 235, 238};
    if (perfil == u"vendedor")
        return QList<int>{211, 235};
    // gerente takes every code of acessosDaLoja in table order, so a permission added to that
    // table reaches this profile with no change here.
    if (perfil == u"gerente") {
        QList<int> todos;
        for (const Acesso &a : acessosDaLoja())
            todos << a.codigo;
        return todos;
    }
    return std::nullopt;
}

QStringList perfis()
{
    // The same three names perfilDeAcessos accepts, in lowercase and in that order.
    return {QStringLiteral("caixa"), QStringLiteral("vendedor"), QStringLiteral("gerente")};
}

const QList<FormaPagamento> &formasDaLoja()
{
    // Only codes 1, 2, 5 and 6 have inicial set, so those four are all insereDadosIniciais writes
    // for a new shop.
    static const QList<FormaPagamento> formas = {
        {1, QStringLiteral("DINHEIRO"), 0, QStringLiteral("D"), 1, 0, true},
        {2, QStringLiteral("CREDIARIO"), 1, QStringLiteral("C"), 5, 0, true},
        {3, QStringLiteral("CARTAO TEF"), 2, QStringLiteral("T"), 3, 0, false},
        {4, QStringLiteral("CARTAO POS"), 3, QStringLiteral("P"), 3, 2.5, false},
        {5, QStringLiteral("CARTAO DIGITADO"), 4, QStringLiteral("G"), 4, 0, true},
        {6, QStringLiteral("VALE TROCA"), 5, QStringLiteral("V"), 5, 0, true},
        {7, QStringLiteral("CORTESIA"), 6, QStringLiteral("N"), 90, 0, false},
        {8, QStringLiteral("CONVENIO"), 7, QStringLiteral("O"), 5, 0, false},
        {9, QStringLiteral("CARTAO PAYER"), 8, QStringLiteral("Y"), 3, 0, false},
        {10, QStringLiteral("PIX"), 9, QStringLiteral("X"), 17, 0, false},
    };
    return formas;
}

void insereForma(Transacao &t, const FormaPagamento &f)
{
    // Two columns are derived from evento: evento 3 gets 30 in prazo_compensacao and every other
    // gets 0; imprimirtermo is true only for evento 1; imprimeadicional always starts false.
    t.insere(QStringLiteral("formas"),
             {{QStringLiteral("codigo"), f.codigo}, {QStringLiteral("descricao"), f.descricao},
              {QStringLiteral("evento"), f.evento}, {QStringLiteral("atalho"), f.atalho},
              {QStringLiteral("forma_nfe_nfce"), f.formaNfe}, {QStringLiteral("taxa_encargo"), f.taxa},
              {QStringLiteral("prazo_compensacao"), f.evento == 3 ? 30 : 0},
              {QStringLiteral("imprimirtermo"), f.evento == 1}, {QStringLiteral("imprimeadicional"), false}});
}

void insereDadosIniciais(const Banco &banco, Transacao &t)
{
    // Each of the three tables is checked on its own, so a shop that already has permissions still
    // gets its consumer customer and payment methods if those tables are empty.
    if (vazia(banco, QStringLiteral("acesso")))
        for (const Acesso &a : acessosDaLoja())
            t.insere(QStringLiteral("acesso"), {{QStringLiteral("codigo"), a.codigo}, {QStringLiteral("descricao"), a.descricao}});
    // The terminal takes the lowest customer code as the anonymous consumer.
    if (vazia(banco, QStringLiteral("cliente")))
        t.insere(QStringLiteral("cliente"), {{QStringLiteral("codigo"), 1},
                                             {QStringLiteral("nome"), QStringLiteral("CONSUMIDOR FINAL")},
                                             {QStringLiteral("cliente"), true}});
    // Only the methods marked inicial are written; the others can be added later through
    // insereForma.
    if (vazia(banco, QStringLiteral("formas")))
        for (const FormaPagamento &f : formasDaLoja())
            if (f.inicial)
                insereForma(t, f);
}

std::optional<int> gravaOperador(const Banco &banco, const Operador &o, QString *erro)
{
    // Trimmed and uppercased before any check, so " ana " is validated, looked up and stored as
    // "ANA"; the error message shows the login as it was typed.
    const QString login = o.login.trimmed().toUpper();
    // The login screen compares logins and passwords in capitals, within the columns' sizes.
    if (login.isEmpty() || login.size() > 10 || login.contains(u' '))
        return recusa(erro, QStringLiteral("Login inválido: '%1' (até 10 caracteres, sem espaços).").arg(o.login));
    // A password is checked only when given: an absent one keeps the stored one, while an empty
    // one is refused rather than taken as absent.
    if (o.senha && (o.senha->isEmpty() || o.senha->size() > 10))
        return recusa(erro, QStringLiteral("A senha do operador precisa ter de 1 a 10 caracteres."));
    if (o.nome.size() > 30)
        return recusa(erro, QStringLiteral("O nome tem %1 caracteres; o máximo é 30.").arg(o.nome.size()));
    if (o.cracha.size() > 20)
        return recusa(erro, QStringLiteral("O crachá tem %1 caracteres; o máximo é 20.").arg(o.cracha.size()));

    // UPPER on the column matches a login stored in any case against the uppercased one; if the
    // query fails, erro is left to consulta and nothing is written.
    auto q = banco.consulta(QStringLiteral("SELECT codigo FROM funcion WHERE UPPER(codenome) = ?"), {login}, erro);
    if (!q)
        return std::nullopt;
    const bool existe = q->next();
    // Stays 0 for a new operator until the next free code is computed below.
    int codigo = existe ? q->value(0).toInt() : 0;

    Transacao t(banco);
    // An existing operator changes only where o carries something: an empty name or badge and an
    // absent password keep the stored values, so this path cannot blank a name.
    if (existe) {
        Valores mudancas;
        if (!o.nome.isEmpty())
            mudancas << qMakePair(QStringLiteral("nome"), QVariant(o.nome));
        if (!o.cracha.isEmpty())
            mudancas << qMakePair(QStringLiteral("id"), QVariant(o.cracha));
        if (o.senha)
            mudancas << qMakePair(QStringLiteral("senha"), QVariant(*o.senha));
        // With nothing to change no update is queued, though the permissions below may still be
        // replaced.
        if (!mudancas.isEmpty())
            t.atualiza(QStringLiteral("funcion"), mudancas, QStringLiteral("codigo = ?"), {codigo});
    } else {
        // These two checks come only after the lookup, because an existing operator may leave out
        // both the name and the password.
        if (o.nome.isEmpty())
            return recusa(erro, QStringLiteral("Um operador novo precisa de um nome."));
        if (!o.senha)
            return recusa(erro, QStringLiteral("Um operador novo precisa de uma senha."));
        // COALESCE turns an empty table's MAX into 0, so the first operator gets code 1 and each
        // next one the highest plus one.
        auto maior = banco.consulta(QStringLiteral("SELECT COALESCE(MAX(codigo), 0) FROM funcion"), {}, erro);
        if (!maior || !maior->next())
            return std::nullopt;
        codigo = maior->value(0).toInt() + 1;
        // An empty badge is stored as NULL rather than as an empty string.
        t.insere(QStringLiteral("funcion"), {{QStringLiteral("codigo"), codigo},
                                             {QStringLiteral("nome"), o.nome},
                                             {QStringLiteral("codenome"), login},
                                             {QStringLiteral("senha"), *o.senha},
                                             {QStringLiteral("id"), o.cracha.isEmpty() ? QVariant() : QVariant(o.cracha)}});
    }
    // A given list replaces all of the operator's permissions, and an empty list removes them all;
    // it is sorted and deduplicated first, so {238, 211, 238} writes 211 and 238.
    if (o.acessos) {
        t.executa(QStringLiteral("DELETE FROM acessos WHERE codigo = ?"), {codigo});
        QList<int> acessos = *o.acessos;
        std::sort(acessos.begin(), acessos.end());
        acessos.erase(std::unique(acessos.begin(), acessos.end()), acessos.end());
        for (int a : acessos)
            t.insere(QStringLiteral("acessos"), {{QStringLiteral("codigo"), codigo}, {QStringLiteral("acesso"), a}});
    }
    // Nothing queued above reaches the database unless this commit succeeds; on failure the
    // transaction's own message goes to erro.
    if (!t.commit())
        return recusa(erro, t.erro());
    // On PostgreSQL the key's sequence must pass the code given here.
    if (!existe && !avancaChaves(banco, erro))
        return std::nullopt;
    return codigo;
}

std::optional<QList<Operador>> operadores(const Banco &banco, QString *erro)
{
    // Both queries run before either is checked, and either failing makes the whole list nullopt.
    const auto funcionarios =
        banco.registros(QStringLiteral("SELECT codigo, codenome, nome, id FROM funcion ORDER BY codigo"), {}, erro);
    const auto direitos = banco.registros(QStringLiteral("SELECT codigo, acesso FROM acessos ORDER BY codigo, acesso"), {}, erro);
    if (!funcionarios || !direitos)
        return std::nullopt;
    QList<Operador> lista;
    for (const QSqlRecord &r : *funcionarios) {
        // senha stays absent because the query never reads it.
        Operador o;
        o.codigo = r.value(0).toInt();
        o.login = r.value(1).toString();
        o.nome = r.value(2).toString();
        o.cracha = r.value(3).toString();
        // Set to an empty list rather than left absent, so an operator with no permission rows
        // reads as having none; every operator scans all permission rows, in the order the query
        // sorted them.
        o.acessos = QList<int>{};
        for (const QSqlRecord &d : *direitos)
            if (d.value(0).toInt() == o.codigo)
                *o.acessos << d.value(1).toInt();
        lista << o;
    }
    return lista;
}

} // namespace orvex::admin
