#pragma once

// Storage for the default object of a replaceable service. The object is built by
// constant initialisation, so it serves from the first instruction of the process, and
// it is never destroyed, so reports and allocations made by destructors of other
// globals at exit still reach a working object.
template <class Service>
union ServiceDefault
{
  Service object;

  constexpr ServiceDefault() : object() {}
  ~ServiceDefault() {}

  ServiceDefault(const ServiceDefault &) = delete;
  ServiceDefault &operator=(const ServiceDefault &) = delete;
};
