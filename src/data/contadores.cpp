#include "contadores.h"

#include "banco.h"

namespace orvex {

namespace {

struct DadosContador {
    Contador contador;
    const char *coluna;
    const char *tabela;   // table whose numbers the counter must stay above
    const char *numero;   // its number column
    int primeiro;         // the counter's value when the table is empty
};

constexpr DadosContador contadores[] = {
    {Contador::OS, "OS_Numero_sequencial", "os", "numero", 1},
    {Contador::CUPOM, "CUPOM_Numero_sequencial", "cupom", "numero", 1},
    {Contador::CLI, "CLI_Numero_sequencial", "cliente", "codigo", 1},
    {Contador::CR, "CR_Numero_sequencial", "cr", "nro", 1},
    {Contador::PROD, "PROD_Numero_sequencial", "produtos", "codigo", 1},
    {Contador::COMPRA, "COMPRA_Numero_sequencial", "compra", "numero", 1},
    {Contador::NFCe, "NFCe_Numero_sequencial", "nfce", "numero", 0},
};

QString coluna(Contador c)
{
    for (const DadosContador &d : contadores)
        if (d.contador == c)
            return QString::fromLatin1(d.coluna);
    return {};
}

// Raises the column by one and reads it back, in one transaction.
std::optional<int> incrementa(const Banco &banco, const QString &coluna, QString *erro)
{
    Transacao t(banco);
    t.executa(QStringLiteral("UPDATE sistema SET %1 = COALESCE(%1, 0) + 1").arg(coluna));
    std::optional<int> valor;
    if (t.ok()) {
        QString e;
        auto q = banco.consulta(QStringLiteral("SELECT %1 FROM sistema").arg(coluna), {}, &e);
        if (q && q->next())
            valor = q->value(0).toInt();
        else if (erro)
            *erro = e.isEmpty() ? QStringLiteral("a tabela sistema não tem linha") : e;
    }
    if (!valor || !t.commit()) {
        if (erro && !t.ok())
            *erro = t.erro();
        return std::nullopt;
    }
    return valor;
}

} // namespace

std::optional<int> proximo_sequencial(const Banco &banco, Contador contador, QString *erro)
{
    return incrementa(banco, coluna(contador), erro);
}

std::optional<int> proximo_numero_nfce(const Banco &banco, bool incrementaNumero, QString *erro)
{
    if (incrementaNumero)
        return incrementa(banco, QStringLiteral("numero_nfce"), erro);
    auto q = banco.consulta(QStringLiteral("SELECT numero_nfce FROM sistema"), {}, erro);
    if (!q)
        return std::nullopt;
    return q->next() ? q->value(0).toInt() : 0;
}

std::optional<int> proximo_movimento(const Banco &banco, QString *erro)
{
    return incrementa(banco, QStringLiteral("movimento"), erro);
}

bool acerta_sequenciais(const Banco &banco, QString *erro)
{
    for (const DadosContador &d : contadores) {
        const QString maximo = QStringLiteral("(SELECT MAX(%1) FROM %2)").arg(QLatin1StringView(d.numero), QLatin1StringView(d.tabela));
        // A null counter becomes max + 1 (or its first value); a counter at or
        // below the largest number in use becomes max + 1; any other stays.
        const QString sql = QStringLiteral("UPDATE sistema SET %1 = COALESCE(%2, %3) + 1 WHERE %1 IS NULL OR %1 < %2")
                                .arg(QLatin1StringView(d.coluna), maximo)
                                .arg(d.primeiro - 1);
        if (!banco.executa(sql, {}, erro))
            return false;
    }
    return true;
}

} // namespace orvex
