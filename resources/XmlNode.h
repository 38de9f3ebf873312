// A node of the XML document model: an element, text ("xml.text"), comment
// ("xml.comment") or other construct, owning its attributes and children.
#pragma once

#include <string>
#include <vector>

#include "resources/XmlAttribute.h"
#include "resources/XmlNodeKind.h"

class XmlNode {
public:
    XmlNode() = default;
    virtual ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNodeKind kind() const { return kind_; }
    void setKind(XmlNodeKind kind) { kind_ = kind; }
    std::string name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& value() const { return value_; }
    void setValue(const std::string& value) { value_ = value; }

    XmlNode* parent() const { return parent_; }
    void setParent(XmlNode* parent) { parent_ = parent; }
    XmlNode* next() const { return next_; }
    void setNext(XmlNode* next) { next_ = next; }

    int childCount() const { return static_cast<int>(children_.size()); }
    // Null when index is negative or not below childCount.
    XmlNode* childAt(int index) const;
    const std::vector<XmlNode*>& children() const { return children_; }
    const std::vector<XmlAttribute*>& attributes() const { return attributes_; }

    // The first attribute of exactly that name (case-sensitive), or null.
    XmlAttribute* findAttribute(const std::string& name) const;
    // Searches below this node, never the node itself: a direct child of that
    // name first, then each child's subtree in child order. Null if none.
    XmlNode* findElement(const std::string& name) const;

    // Both take ownership and append; parent and next links are left alone.
    void addAttribute(XmlAttribute* attribute);
    void addChild(XmlNode* child);
    // Appends a new empty element; its parent and next stay null, and the
    // previous last child's next is not updated.
    XmlNode* createChild(const std::string& name);

private:
    XmlNodeKind kind_ = XmlNodeKind::Other;
    std::string name_;
    std::string value_;
    std::vector<XmlAttribute*> attributes_;
    std::vector<XmlNode*> children_;
    XmlNode* parent_ = nullptr;
    XmlNode* next_ = nullptr;
};
