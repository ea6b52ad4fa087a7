#pragma once
// Unit settings given as text: "mac=02:00:00:00:00:01,ip=10.0.0.5,name=Hall" on the
// command line, or the same keys in a JSON file.
#include "sim_units.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::sim {

using UnitFields = std::vector<std::pair<std::string, std::string>>;

// Keys, in any letter case, are the fields' names as orvanta and the export use them: mac,
// ip, gateway, netmask, name, dhcp for every family; relay1, mode, port, password for the
// devices; relay2 and company-id for UB2; wifi, ap, ap-auth, ap-ssid, ap-password, sta,
// sta-auth, sta-ssid, sta-password, sta-mac, sta-ip, sta-netmask, sta-gateway, sta-dhcp for
// UB3. Flags take 0/1, true/false or any byte value; mode also client/standalone/server; the
// authentications also wpa2/wpa/wep/none.
// On failure `error` says which key or value is wrong and `unit` may be partly changed.
bool ApplyUnitField(SimUnit& unit, std::string_view key, std::string_view value, std::string& error);
// Whether units of the family have the field; false also for an unknown key.
bool IsUnitFieldOf(Family family, std::string_view key);
// Keys whose values are passwords, never to be shown.
bool IsSecretUnitField(std::string_view key);
bool ApplyUnitFields(SimUnit& unit, const UnitFields& fields, std::string& error);

// Splits "k=v,k=v"; a value cannot hold a comma (use a JSON file for such names).
bool SplitUnitFields(std::string_view text, UnitFields& fields, std::string& error);

bool ParseMac(std::string_view text, std::array<std::uint8_t, 6>& mac);
bool ParseIpv4(std::string_view text, std::array<std::uint8_t, 4>& ip);

} // namespace orv::sim
