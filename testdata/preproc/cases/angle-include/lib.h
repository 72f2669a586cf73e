/* Defines LIB_NAME as library, then yields one text line without it. */
#define LIB_NAME library
lib text
