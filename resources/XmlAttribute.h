// One name/value attribute of an XML element, with C-library number parsing.
#pragma once

#include <string>

class XmlAttribute {
public:
    XmlAttribute(const std::string& name, const std::string& value);
    virtual ~XmlAttribute();

    std::string name() const { return attributeName; }
    std::string value() const { return attributeValue; }
    void setValue(const std::string& value) { attributeValue = value; }

    // As atoi: leading blanks, optional sign, digits up to the first other
    // character; 0 without digits. Out-of-range values clamp to the int range.
    int asInt() const;
    // As atof: decimal point ".", optional exponent; 0 without a number.
    double asFloat() const;

private:
    std::string attributeName;
    std::string attributeValue;
};
