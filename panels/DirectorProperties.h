#pragma once

class Hub;
class Properties;

// Hands the panel to the Director: stores it, connects every edit signal of
// the panel to the service that applies it, and fills the panel once.
void setProperties(Hub& director, Properties* panel);
