/*
 * Runs a section's bulk operations over its registered property list. It copies every value from a
 * section of the same class, or reads or writes each stored property under the section's name.
 */
#include "config/property_section.h"

#include <typeinfo>

#include "config/property.h"

namespace kv {

BPropertySection::BPropertySection(std::u16string_view name, std::uint32_t color)
    : name_(std::u16string(name)), color_(color) {}

bool BPropertySection::Assign(const BPropertySection& other) {
  if (&other == this) return true;
  // The class and the count must match, because property i of one section is paired with property
  // i of the other. The return of each property's Assign is not checked.
  if (typeid(other) != typeid(*this) || other.properties_.size() != properties_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < properties_.size(); ++i) {
    properties_[i]->Assign(*other.properties_[i]);
  }
  return true;
}

int BPropertySection::ReadStored(BInifile& ini) {
  int taken = 0;
  for (BProperty* property : properties_) {
    if (property->Stored() && property->Read(ini, name_)) ++taken;
  }
  return taken;
}

bool BPropertySection::WriteStored(BInifile& ini) {
  bool written = true;
  for (BProperty* property : properties_) {
    // Writing goes on after a failure, so the remaining properties are still written.
    if (property->Stored() && !property->Write(ini, name_)) written = false;
  }
  return written;
}

}  // namespace kv
