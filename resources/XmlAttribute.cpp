// XmlAttribute: conversions through strtol/strtod, which behave as atoi/atof
// but are defined for out-of-range text.
#include "resources/XmlAttribute.h"

#include <climits>
#include <cstdlib>

XmlAttribute::XmlAttribute(const std::string& name, const std::string& value)
    : attributeName(name), attributeValue(value) {}

XmlAttribute::~XmlAttribute() = default;

int XmlAttribute::asInt() const {
    const long number = std::strtol(attributeValue.c_str(), nullptr, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

double XmlAttribute::asFloat() const { return std::strtod(attributeValue.c_str(), nullptr); }
