#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <map>
#include <optional>

struct InstallationModel;

// The server's users, keyed by PPID: each user is the texts of the user field
// bits it holds (numbers as decimal texts, as on the wire) and its gains. The
// rules of create and change live here, so the installation file gets the
// same checks as the requests.
class UserDatabase
{
public:
    // User field bits, from the message tables.
    enum Bit : unsigned {
        Ipei = 0,
        Number = 1,
        Name = 2,
        LineType = 6,
        Lid = 8,
        Card = 9,
        Shelf = 10,
        ServiceStatus = 12,
        AuthUser = 13,
        AuthPassword = 14,
        SipUser = 15,
        Cfu = 16,
        PpidKey = 23,
    };
    static constexpr std::uint32_t bit(unsigned n) { return std::uint32_t(1) << n; }
    // The fields a create may carry: 0 to 6, 8 to 10, 12 to 16.
    static constexpr std::uint32_t CreateFields = 0x0001F77F;
    // The fields the server stores: the create fields and 17 to 22, 25 to 27, 29.
    static constexpr std::uint32_t StoredFields = CreateFields | 0x2E7E0000;
    static constexpr std::uint32_t LineFields = 1u << Lid | 1u << Card | 1u << Shelf;
    static constexpr int MaxPorts = 16;

    // The error codes of the create, change and read confirms.
    enum Error : std::uint8_t {
        NoError = 0,
        InvalidEntry = 1,
        InvalidLid = 2,
        InvalidIpei = 3,
        InvalidNumber = 4,
        ParameterMissing = 5,
        OutOfMemory = 6,
        InvalidInput = 7,
        NotImplemented = 8,
    };

    struct User
    {
        std::uint16_t ppid = 0;
        std::map<unsigned, QByteArray> fields;
        std::int8_t txGain = 0;
        std::int8_t rxGain = 0;

        bool has(unsigned n) const { return fields.count(n) != 0; }
        QByteArray field(unsigned n) const;
        char lineType() const;
    };

    // A new user on the lowest free PPID up to the installation's user count.
    Error create(User user, const InstallationModel &model, std::uint16_t *ppid);
    // Replaces the given fields of an existing user; leaving line type 'A'
    // drops the line numbers.
    Error change(std::uint16_t ppid, const std::map<unsigned, QByteArray> &fields,
                 const InstallationModel &model);
    // A user at a given PPID (the installation file); checked like a create.
    Error add(User user, const InstallationModel &model);
    // Adds made-up users on the free PPIDs from 1 on until the database
    // holds count users (at most the installation's user count): DECT,
    // analogue on the free ports of fitted IWU cards on every shelf, and SIP
    // users in turn, with unique IPEIs and numbers. Returns how many it added.
    int fill(int count, const InstallationModel &model);
    bool remove(std::uint16_t ppid) { return m_users.erase(ppid) != 0; }
    void clear() { m_users.clear(); }

    const std::map<std::uint16_t, User> &users() const { return m_users; }
    User *find(std::uint16_t ppid);
    const User *find(std::uint16_t ppid) const;
    const User *findByField(unsigned n, const QByteArray &value) const;
    // The analogue users on this port of any card.
    QList<std::uint16_t> onLid(int lid) const;

    // The database as the backup sends it (the server's own layout), and
    // back; a restore that cannot be read changes nothing.
    QByteArray image() const;
    bool restore(const QByteArray &image);

private:
    Error check(const User &user, const InstallationModel &model) const;

    std::map<std::uint16_t, User> m_users;
};
