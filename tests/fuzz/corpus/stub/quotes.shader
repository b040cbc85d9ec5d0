:name "open
:name "a\"b\
:
:returns vec4;
:uniform x
//! marker
a:b ::c "