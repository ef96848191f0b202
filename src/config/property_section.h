// BPropertySection: a named group of properties, one tab of the options
// dialog and one section of the ini text.
//
// The properties are members of the concrete section; each registered itself
// on construction, so Properties() lists them in construction order and two
// sections of the same class list the same properties at the same positions.
// That makes Assign a walk over both lists. Sections are not copyable (the
// list would point into the other object); Clone makes a new section of the
// same class and assigns it. TPropertySection<Derived> supplies Clone.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/strings.h"

namespace kv {

class BInifile;
class BProperty;

class BPropertySection {
 public:
  virtual ~BPropertySection() = default;
  BPropertySection(const BPropertySection&) = delete;
  BPropertySection& operator=(const BPropertySection&) = delete;

  virtual std::unique_ptr<BPropertySection> Clone() const = 0;
  // Copies every property from a section of the same class; false, and
  // nothing changed, for a section of another class.
  virtual bool Assign(const BPropertySection& other);

  const std::vector<BProperty*>& Properties() const { return properties_; }
  const StringW& Name() const { return name_; }
  // 0x00BBGGRR, the strip on the section's tab.
  std::uint32_t Color() const { return color_; }

  // Read/Write of every property with a line in the ini text (Stored), in
  // order. Read returns the number of properties that took a stored value;
  // Write false when any write failed.
  int ReadStored(BInifile& ini);
  bool WriteStored(BInifile& ini);

 protected:
  BPropertySection(std::u16string_view name, std::uint32_t color);

 private:
  friend class BProperty;
  void Register(BProperty* property) { properties_.push_back(property); }

  std::vector<BProperty*> properties_;
  StringW name_;
  std::uint32_t color_;
};

template <typename Derived>
class TPropertySection : public BPropertySection {
 public:
  std::unique_ptr<BPropertySection> Clone() const override {
    auto copy = std::make_unique<Derived>();
    copy->Assign(*this);
    return copy;
  }

 protected:
  using BPropertySection::BPropertySection;
};

}  // namespace kv
